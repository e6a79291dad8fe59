#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/FramePacer.h"
#include "runtime/World.h"
#include "runtime/script/ScriptRunner.h"

namespace runtime {

class SdlCanvas;
class PictureDecoder;
class SceneDrawer;
class SdlAudio;

struct SdlAppOptions {
  std::string title = "Card game";
  std::string videoDriver;      // empty: SDL's choice; "offscreen" needs no display
  std::string renderer;         // empty: the GPU where OpenGL is not itself software; "software" avoids OpenGL
  std::filesystem::path assets;
  std::string icon;             // a picture of the assets (without .png) for the window's icon
  std::vector<std::string> decodeAhead;  // pictures the first frame draws, decoded while the window opens
  int width = 1280, height = 800;
  std::string scriptFile;       // steps to run against the game; "-" reads standard input
  bool sound = true;
};

// The game in a window: SDL events become the world's input, frames are drawn at the display's
// rate while something moves, and the loop sleeps until the next input or due wait otherwise.
class SdlApp : private ScriptHost {
 public:
  explicit SdlApp(World& world);
  ~SdlApp();
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // Opens the window; false, with the reason in error, when there is no display or renderer.
  bool Open(const SdlAppOptions& options, std::string& error);
  // Runs until the game quits or the window is closed; the exit status for the process.
  int Run();
  // Called from SDL's event filter (any thread) when the app goes to the background or ends.
  std::function<void()> onSuspend;
  // Called once the first frame is on the screen (in a script, after its first frame): what the
  // first frame does not need, such as stored writes, waits for it.
  std::function<void()> onFirstFrame;

  // For the script steps.
  void DrawFrame();
  bool SaveScreenshot(const std::filesystem::path& file, std::string& error);
  float OutputScale() const override;
  SDL_Window* Window() const { return window_; }
  SdlCanvas& Canvas() { return *canvas_; }
  const SdlAppOptions& Options() const { return options_; }
  World& GetWorld() { return world_; }
#ifdef __EMSCRIPTEN__
  // The page's tab was hidden (stores what must not be lost, and stops the clock) or shown again.
  void SetHidden(bool hidden);
#endif
  // Frames drawn by Run's loop so far.
  uint64_t FramesDrawn() const { return framesDrawn_; }
  // Time since the process started, from the kernel's record of it.
  static double MillisecondsSinceStart();

 private:
  // The renderer asked for, else the GPU's when there is a real one, else SDL's software renderer.
  bool CreateRenderer(const SdlAppOptions& options);
  static int EventFilter(void* self, SDL_Event* event);
  void Handle(const SDL_Event& event);
  void UpdateSizes();
  void ToggleFullscreen();
  void StartSound();
  // The work of the start that the first frame does not need: onFirstFrame, the window's icon, and
  // the sound made ready to open when first wanted.
  void AfterFirstFrame();
  void RunFrame(double seconds, bool realTime) override;
  // One pass of the loop: the events so far, a frame, and a drawing when something changed.
  // Gives whether a frame was drawn.
  bool Step(double idleSeconds, bool gotEvents, bool wasAnimating);
#ifdef __EMSCRIPTEN__
  // The browser calls this once per animation frame; it never blocks.
  void BrowserFrame();
  bool hidden_ = false;
  bool ended_ = false;
#endif
  bool Screenshot(const std::filesystem::path& file, std::string& error) override;
  void ScriptEnded() override;

  World& world_;
  SdlAppOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  FramePacer pacer_;
  uint64_t framesDrawn_ = 0;
  std::unique_ptr<PictureDecoder> decoder_;
  std::unique_ptr<SdlCanvas> canvas_;
  std::unique_ptr<SceneDrawer> drawer_;
  std::unique_ptr<SdlAudio> audio_;
  std::unique_ptr<ScriptRunner> script_;
  bool sdlStarted_ = false;
  bool firstFrameReported_ = false;
  bool afterFirstFrameDone_ = false;
  double lastTime_ = 0;
};

}  // namespace runtime
