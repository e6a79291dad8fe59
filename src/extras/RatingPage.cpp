/*
 * Chooses the address for rating the game and opens it, with a deployed address winning over the
 * platform's store.
 */
#include "extras/RatingPage.h"

#include "extras/StoreLinks.h"
#include "runtime/Log.h"
#include "runtime/Platform.h"

std::optional<std::string> RatingPage(const runtime::Platform& platform, const std::string& deployed) {
  if (!deployed.empty()) return deployed;
  // Can still be none, when AndroidStorePage refuses the identifier; OpenRatingPage then logs and
  // returns false.
  if (platform.kind == runtime::PlatformKind::Android) return AndroidStorePage(platform.packageIdentifier);
  return std::nullopt;
}

bool OpenRatingPage(runtime::Platform& platform, const std::string& deployed) {
  const auto page = RatingPage(platform, deployed);
  if (!page) {
    runtime::Log::Info("No store page to rate the game on this platform");
    return false;
  }
  return platform.OpenURL(*page);
}
