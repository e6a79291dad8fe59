// The desktop's wish for less motion becomes the default animation speed, and a speed the player
// chose stays. The desktop's tool is stood in for by small scripts on the search path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../runtime/RuntimeFixtures.h"
#include "app/DesktopMotion.h"
#include "runtime/PreferenceStore.h"
#include "settings/GameSettingsController.h"

namespace {

struct FakeDesktop {
  TempFolder folder;
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // A tool named gsettings that runs this shell body.
  explicit FakeDesktop(const std::string& body) {
    const auto tool = folder / "gsettings";
    WriteText(tool, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    ::setenv("PATH", (folder.Path().string() + ":" + oldPath).c_str(), 1);
  }
  ~FakeDesktop() { ::setenv("PATH", oldPath.c_str(), 1); }
};

TEST(DesktopMotion, TheToolsAnswerIsReadAndAnythingElseIsNoAnswer) {
  struct Case {
    const char* body;
    std::optional<bool> expected;
  };
  const Case cases[] = {
      {R"(test "$1 $2 $3" = "get org.gnome.desktop.interface enable-animations" && echo false)", false},
      {"echo true", true},
      {"echo maybe", std::nullopt},
      {"echo false; exit 1", std::nullopt},
      {"exec sleep 5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    FakeDesktop desktop(c.body);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(DesktopAnimationsEnabled(), c.expected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "a slow tool holds the start";
  }
  EXPECT_EQ(DesktopAnimationsEnabled("no-such-tool-here"), std::nullopt);
}

TEST(DesktopMotion, TheDesktopSetsTheDefaultOnlyWhileThePlayerChoseNone) {
  using Speed = GameSettingsController::Speed;
  FreshStore prefs;
  FakeDesktop desktop("echo false");
  FollowDesktopMotion(prefs.store);
  EXPECT_EQ(GameSettingsController::AnimationSpeed(prefs.store), Speed::Instant);
  GameSettingsController::AnimationSpeed(prefs.store, Speed::Fast);
  EXPECT_EQ(GameSettingsController::AnimationSpeed(prefs.store), Speed::Fast) << "the player's choice yields to the desktop";
  GameSettingsController::DefaultAnimationSpeed(Speed::Normal);
}

}  // namespace
