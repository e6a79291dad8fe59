#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ScreenTable.h"
#include "app/ScreenSetups.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/sdl/SdlApp.h"

using namespace runtime;

// The menu's start asks for writes (its start counter, its first run) before its first frame; held
// the way the program holds them, none reaches the disk before that frame and all of them do at
// once after it, so a kill right after the first frame loses nothing.
TEST(StartWrites, NothingIsWrittenBeforeTheFirstFrameAndEverythingRightAfter) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "cardgame-start-writes";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / std::string(PreferenceStore::FILE_NAME);
  const std::filesystem::path steps = folder / "steps";
  std::ofstream(steps) << "frames 3\nquit\n";
  int firstFrames = 0;
  {
    PreferenceStore preferences(folder);
    preferences.HoldWrites();
    World world;
    RegisterScreens(world, {.preferences = preferences});
    SdlApp app(world);
    app.onFirstFrame = [&] {
      ++firstFrames;
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_TRUE(preferences.HasKey("tavik.start_counter"));
      ASSERT_TRUE(preferences.ReleaseWrites());
      const PreferenceStore written(folder);
      EXPECT_EQ(written.GetInt("tavik.start_counter"), 1);
      EXPECT_TRUE(written.HasKey("tavik.first_start"));
    };
    SdlAppOptions options;
    options.videoDriver = "offscreen";
    options.assets = CARDGAME_TEST_ASSETS;
    options.scriptFile = steps.string();
    options.sound = false;
    std::string error;
    ASSERT_TRUE(app.Open(options, error)) << error;
    world.GetScreens().Open(screens::MAIN_MENU);
    EXPECT_EQ(app.Run(), 0);
  }
  std::filesystem::remove_all(folder);
  EXPECT_EQ(firstFrames, 1);
}
