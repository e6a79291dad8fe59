#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>
#include <iostream>
#include <utility>
#include <string>
#include <vector>

#include "ads/ConsentDialogController.h"
#include "ads/Dispatcher.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/TestAdNetwork.h"
#include "app/AdOverlay.h"
#include "app/AssetsFolder.h"
#include "app/CommandLine.h"
#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "app/Services.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/sdl/SdlApp.h"
#include "app/Ui.h"
#include "settings/BackgroundImageController.h"
#include "settings/GameSettingsController.h"
#include "app/DesktopMotion.h"
#include "stats/GlobalPlayerStatsController.h"

#ifdef __EMSCRIPTEN__
#include "runtime/Announcer.h"
#include "runtime/web/BrowserPage.h"
#endif

// The store package of the maker's other game, promoted on the menu.
constexpr const char* OTHER_GAME_PACKAGE = "xol.korvel";

#ifndef CARDGAME_VERSION
#define CARDGAME_VERSION "0.0.0"
#endif

namespace {
// Where the test network has no thread of its own, the frame loop raises its events.
class AdNetworkEvents : public runtime::Component {
 public:
  explicit AdNetworkEvents(std::shared_ptr<xol::AdMediator::sdk::TestAdNetwork> network) : network_(std::move(network)) {}

 protected:
  void Update() override {
    network_->RunDueEvents();
    if (network_->HasWaitingEvents()) GetWorld().RequestFrames();
  }

 private:
  std::shared_ptr<xol::AdMediator::sdk::TestAdNetwork> network_;
};
}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Pictures and text are drawn into large short-lived buffers; a fixed threshold keeps them in
  // their own mappings, which go back to the system when freed, instead of letting the heap grow.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  std::string error;
  const auto cl = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!cl) {
    std::cerr << "cardgame: " << error << "\nTry 'cardgame --help'.\n";
    return 2;
  }
  if (cl->help) {
    std::cout << USAGE;
    return 0;
  }
  if (cl->version) {
    std::cout << "cardgame " << CARDGAME_VERSION << "\n";
    return 0;
  }

  std::filesystem::path prefsFolder = cl->prefsDir;
#ifdef __EMSCRIPTEN__
  // The page keeps this folder in IndexedDB.
  if (prefsFolder.empty()) prefsFolder = runtime::web::STORAGE_FOLDER;
#endif
  if (prefsFolder.empty()) {
    const auto found = runtime::DefaultPreferencesFolder();
    if (!found) {
      std::cerr << "cardgame: no folder for the preferences; give one with --prefs-dir\n";
      return 1;
    }
    prefsFolder = *found;
  }
  // Nothing is written before the first frame: the flushes the start asks for are written at once
  // after it (or at the end, should the program stop before).
  // Outlives the world, whose components store into it to their end; it writes what is left when
  // it ends.
  runtime::PreferenceStore preferences(prefsFolder);
  preferences.HoldWrites();

  int status = 0;
  {
    runtime::World world;
    runtime::Platform& platform = world.GetPlatform();
    platform.applicationVersion = CARDGAME_VERSION;
    platform.languageOverride = cl->language;
#ifdef __EMSCRIPTEN__
    platform.machineIdPath = (prefsFolder / "machine-id").string();
    runtime::Announcer::SetSink([](std::string_view text) { runtime::web::Announce(text); });
#endif
    if (cl->platform == "android") platform.kind = runtime::PlatformKind::Android;
    if (cl->platform == "ios") platform.kind = runtime::PlatformKind::IOS;
    std::filesystem::path assets = cl->assets;
    if (assets.empty()) {
      if (char* base = SDL_GetBasePath()) {
        assets = AssetsFolder(base);
        SDL_free(base);
      }
    }
    Services services{.preferences = preferences,
                      .addresses = {.leaderboard = GlobalPlayerStatsController::ServerUrlFrom(
                                        cl->leaderboardUrl, std::getenv(GlobalPlayerStatsController::SERVER_URL_VARIABLE)),
                                    .remoteConfig = cl->remoteConfigUrl.empty()
                                                        ? (assets / "config" / "ads-test.json").string()
                                                        : cl->remoteConfigUrl,
                                    .notice = cl->noticeUrl,
                                    .ratingPage = cl->ratingUrl,
                                    .privacyPolicy = xol::ConsentDialogController::PrivacyPolicyUrlFrom(cl->privacyUrl),
                                    .otherGamePackage = cl->otherGamePackage.empty() ? std::string(OTHER_GAME_PACKAGE)
                                                                                      : cl->otherGamePackage},
                      .ads = cl->ads,
                      .noticeDebug = cl->noticeDebug};
    RegisterScreens(world, std::move(services));
    GameSettingsController::Initialize(preferences, world);
    FollowDesktopMotion(preferences);

    runtime::SdlAppOptions options;
    options.videoDriver = cl->video;
    options.renderer = cl->renderer;
    options.scriptFile = cl->script;
    options.width = cl->width;
    options.height = cl->height;
    options.sound = cl->sound;
    options.icon = "Icons/App/cardgame-64";
    // Every screen lies on the table's picture, the largest the first frame decodes; the menu adds
    // its title and buttons.
    options.decodeAhead = {BackgroundImageController::PictureFor(ui::TableBackgrounds(),
                                                                 GameSettingsController::BackgroundImageIndex(preferences))};
    if (cl->screen.value_or(FirstScreen(world)) == screens::MAIN_MENU)
      for (std::string& picture : MainMenuFirstPictures()) options.decodeAhead.push_back(std::move(picture));
    options.assets = assets;
    runtime::SdlApp app(world);
    // Called when the app goes to the background or is closed: nothing stored may be lost.
    app.onSuspend = [&preferences] {
      preferences.ReleaseWrites();
      preferences.Flush();
    };
    app.onFirstFrame = [&preferences] { preferences.ReleaseWrites(); };
    if (!app.Open(options, error)) {
      std::cerr << "cardgame: " << error << "\n";
      return 1;
    }
    const int first = cl->screen.value_or(FirstScreen(world));
    if (!world.GetScreens().IsRegistered(first)) {
      std::cerr << "cardgame: there is no screen " << first << "\n";
      return 2;
    }
    // Ads come from the local test network, shown by the game's own overlay; the dispatcher that
    // hands their callbacks to this thread exists before the first screen.
    xol::AdMediator::Dispatcher::Create(world);
    std::shared_ptr<xol::AdMediator::sdk::TestAdNetwork> network;
    if (cl->ads) {
      network = xol::AdMediator::sdk::TestAdNetwork::Create();
      network->SetPresenter(MakeAdOverlay(world));
      xol::AdMediator::sdk::MobileAds::SetBackend(network);
      if (!xol::AdMediator::sdk::TestAdNetwork::HasWorkerThread()) {
        runtime::GameObject& events = world.CreateObject("AdNetworkEvents");
        events.KeepAcrossScreens();
        events.AddComponent<AdNetworkEvents>(network);
      }
    }
    world.GetScreens().Open(first);
    status = app.Run();
    if (network) {
      network->SetPresenter(nullptr);
      network->Shutdown();
    }
  }
  return status;
}
