/*
 * Asks a server for a notice about another version of the game and offers its store page. Awake
 * hides the dialog and may start the routine, which keeps the parsed notice in dataFromServer
 * before showing anything. The install button later reads that field to choose the page.
 * Visibility is the object's scale, not its active flag.
 */
#include "extras/NewAppInformer.h"

#include <cstdint>
#include <random>

#include "extras/StoreLinks.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"
#include "runtime/http/Http.h"

using runtime::Log;
using runtime::PlatformKind;

namespace {
bool IsEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }
}  // namespace

double NewAppInformer::UniformDraw() {
  // An integer draw over 0..2^53 keeps both ends of [0, 1] reachable.
  constexpr uint64_t STEPS = uint64_t{1} << 53;
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<uint64_t> pick(0, STEPS);
  // A double holds every integer up to 2^53 exactly, so the largest pick gives exactly 1.0.
  return static_cast<double>(pick(generator)) / static_cast<double>(STEPS);
}

void NewAppInformer::Awake() {
  Hide();
  while (!serverUrl.empty() && serverUrl.back() == '/') serverUrl.pop_back();
  if (serverUrl.empty() || _check.alreadyChecked) return;
  // A draw of exactly 0.1 starts no check. Losing the draw leaves alreadyChecked false, so a later
  // creation in the same run may draw again.
  if (!random || !(random() < CHECK_CHANCE)) return;
  // Set before the request goes out, so a failed request is not repeated in this run.
  _check.alreadyChecked = true;
  StartRoutine("CheckForNewVersion", CheckForNewVersion());
}

runtime::Routine NewAppInformer::CheckForNewVersion() {
  const std::string name = debugMode ? std::string(DEBUG_NOTICE) : GetWorld().GetPlatform().packageIdentifier;
  runtime::HttpOptions options;
  options.followRedirects = false;
  const auto response = runtime::HttpGet(GetWorld(), serverUrl + "/" + runtime::EscapeQueryValue(name) + ".json", options);
  co_await runtime::WaitForResponse(response);
  Log::Info("Request completed");
  if (response->Failed()) {
    Log::Error(response->error);
    co_return;
  }
  // Anything but a 2xx answer is no notice; a redirect is not followed to somewhere else.
  if (response->status < 200 || response->status >= 300) {
    Log::Error("HTTP status " + std::to_string(response->status) + ": not a notice");
    co_return;
  }
  std::string error;
  std::optional<DataEntry> entry = DataEntryFromJson(response->body, error);
  if (!entry) {
    Log::Error("The new version notice is unreadable: " + error);
    co_return;
  }
  dataFromServer = std::move(entry);
  ShowNewVersionDialog(dataFromServer);
}

void NewAppInformer::ShowNewVersionDialog(const std::optional<DataEntry>& data) {
  if (!data) return;
  const PlatformKind platform = GetWorld().GetPlatform().kind;
  if (platform == PlatformKind::Android && IsEmpty(data->androidIdentifier)) return;
  if (platform == PlatformKind::IOS && IsEmpty(data->appleIdentifier)) return;
  // Other platforms have no identifier to test and need debugMode; OpenLink finds no page for
  // them.
  if (!debugMode && platform != PlatformKind::Android && platform != PlatformKind::IOS) return;
  Object().SetLocalScale({1, 1, 1});
}

void NewAppInformer::InstallButtonClicked() {
  OpenLink();
  // A notice with exitApp leaves the dialog up; otherwise it is hidden even when no page was
  // opened.
  if (dataFromServer && dataFromServer->exitApp) return;
  Hide();
}

void NewAppInformer::OpenLink() {
  if (!dataFromServer) return;
  runtime::Platform& platform = GetWorld().GetPlatform();
  std::optional<std::string> page;
  if (platform.kind == PlatformKind::IOS && !IsEmpty(dataFromServer->appleIdentifier))
    page = AppleStorePage(*dataFromServer->appleIdentifier);
  else if (platform.kind == PlatformKind::Android && !IsEmpty(dataFromServer->androidIdentifier))
    page = AndroidStorePage(*dataFromServer->androidIdentifier);
  if (page) platform.OpenURL(*page);
}

void NewAppInformer::Hide() { Object().SetLocalScale({0, 0, 0}); }
