/*
 * Chooses the address for rating the game and opens it, a configured address taking precedence
 * over the platform's store page.
 */
#include "extras/RatingPage.h"

#include "extras/StoreLinks.h"
#include "runtime/Log.h"
#include "runtime/Platform.h"

namespace {
// Created on first use, so it exists even when the setter runs during static initialization. Empty
// text means no address is set.
std::string& Configured() {
  static std::string url;
  return url;
}
}  // namespace

void SetConfiguredRatingPage(std::string url) { Configured() = std::move(url); }

std::optional<std::string> RatingPage(const runtime::Platform& platform) {
  if (!Configured().empty()) return Configured();
  if (platform.kind == runtime::PlatformKind::Android) return AndroidStorePage(platform.packageIdentifier);
  return std::nullopt;
}

bool OpenRatingPage(runtime::Platform& platform) {
  const auto page = RatingPage(platform);
  if (!page) {
    runtime::Log::Info("No store page to rate the game on this platform");
    return false;
  }
  return platform.OpenURL(*page);
}
