#include "runtime/sdl/SdlApp.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "runtime/Log.h"
#include "runtime/draw/Drawables.h"
#include "runtime/draw/SceneDrawer.h"
#include "runtime/sdl/PngFile.h"
#include "runtime/sdl/RendererChoice.h"
#include "runtime/sdl/SdlAudio.h"
#include "runtime/sdl/SdlCanvas.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "runtime/draw/SceneDump.h"
#include "runtime/web/BrowserPage.h"
#endif

namespace runtime {

namespace {
// The interface is laid out for this size and scaled to fit the window.
constexpr float REFERENCE_WIDTH = 1280, REFERENCE_HEIGHT = 720;

Key ToKey(const SDL_Keysym& keysym) {
  const SDL_Keycode code = keysym.sym;
  // The digit row by place: on some layouts its keys type signs unless shifted.
  if (keysym.scancode >= SDL_SCANCODE_1 && keysym.scancode <= SDL_SCANCODE_9)
    return KeyOfChar(static_cast<char>('1' + (keysym.scancode - SDL_SCANCODE_1)));
  if (keysym.scancode == SDL_SCANCODE_0) return KeyOfChar('0');
  // Letters by the key's label; on a layout of other letters, by the key's place.
  if (code < SDLK_a || code > SDLK_z) {
    if (keysym.scancode >= SDL_SCANCODE_A && keysym.scancode <= SDL_SCANCODE_Z)
      return KeyOfChar(static_cast<char>('a' + (keysym.scancode - SDL_SCANCODE_A)));
  }
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_TAB: return (keysym.mod & KMOD_SHIFT) != 0 ? Key::BackTab : Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_F1: return Key::F1;
    case SDLK_F9: return Key::F9;
    case SDLK_F11: return Key::F11;
    default:
      if ((code >= SDLK_a && code <= SDLK_z) || (code >= SDLK_0 && code <= SDLK_9)) return KeyOfChar(static_cast<char>(code));
      if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return KeyOfChar(static_cast<char>('1' + (code - SDLK_KP_1)));
      if (code == SDLK_KP_0) return KeyOfChar('0');
      return Key::Other;
  }
}
}  // namespace

namespace {
// The pacer's clock. It counts from an arbitrary start, so it is the differences that mean
// something.
double SteadySeconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}
}  // namespace

SdlApp::SdlApp(World& world)
    : world_(world),
      pacer_(SteadySeconds, [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }) {}

// The filter goes first, since it holds a pointer to this object and may be called from another
// thread. The canvas frees its textures while the renderer that made them still exists, and the
// sound device closes before SDL_Quit. The checks let this run after an Open that returned early.
SdlApp::~SdlApp() {
  SDL_SetEventFilter(nullptr, nullptr);
  script_.reset();
  canvas_.reset();
  audio_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) {
    TTF_Quit();
    SDL_Quit();
  }
}

bool SdlApp::Open(const SdlAppOptions& options, std::string& error) {
  options_ = options;
  if (!options.decodeAhead.empty()) decoder_ = std::make_unique<PictureDecoder>(options.assets, options.decodeAhead);
  if (!options.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str());
  if (!options.renderer.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderer.c_str());
  // A window that is not drawn to does not need the compositor switched off for it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Sound opens when it is first wanted (StartSound): opening the sound server costs a start.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() +
            "); run it on a desktop, or with --video offscreen";
    return false;
  }
  sdlStarted_ = true;
  // Without a display SDL may quietly pick a driver that shows nothing; unless asked for, that is
  // no window for a person.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (options.videoDriver.empty() && (driver == "offscreen" || driver == "dummy" || driver == "evdev" || driver.empty())) {
    error = "no display to open a window on (no desktop session found); run it on a desktop, or with --video offscreen";
    return false;
  }
  if (TTF_Init() != 0) {
    error = std::string("the text renderer did not start: ") + TTF_GetError();
    return false;
  }

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.videoDriver == "offscreen") flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                             options.height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 320);
  if (!CreateRenderer(options)) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const double rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  pacer_.SetRefreshRate(rate);
  Log::Info(std::string("Renderer ") + info.name + (vsync ? " with vsync" : "") + ", at most " +
            std::to_string(static_cast<int>(std::lround(1.0 / pacer_.Interval()))) + " frames a second");

  canvas_ = std::make_unique<SdlCanvas>(renderer_, options.assets);
  if (decoder_) canvas_->SetDecoder(std::move(decoder_));
  drawer_ = std::make_unique<SceneDrawer>();
  SDL_SetEventFilter(&SdlApp::EventFilter, this);
  SDL_StartTextInput();
  UpdateSizes();
  if (!options.scriptFile.empty()) {
    script_ = std::make_unique<ScriptRunner>(world_, static_cast<ScriptHost&>(*this), options.scriptFile);
    if (!script_->Opened()) {
      error = "cannot read the script " + options.scriptFile;
      return false;
    }
  }
  return true;
}

bool SdlApp::CreateRenderer(const SdlAppOptions& options) {
  bool software = options.renderer == "software" || options.videoDriver == "offscreen";
  // When the caller has settled the matter, neither OpenGL check below may override it. Without a
  // choice OpenGL can be ruled out at two points: before a renderer exists, and afterwards by the
  // name the created renderer reports.
  const bool chosen = !options.renderer.empty() || options.videoDriver == "offscreen";
  std::string why;
  if (!chosen && OpenGlMustBeSoftware(window_, why)) {
    software = true;
    Log::Info("Drawing with the software renderer: " + why);
  }
  if (!software) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    const std::string gl = renderer_ ? GlRendererName(renderer_) : "";
    if (!chosen && IsSoftwareGlRenderer(gl)) {
      Log::Info("Drawing with the software renderer: OpenGL is " + gl);
      // A window holds one renderer at a time, so this one must go before SDL_CreateRenderer is
      // called again; the null is what makes that second call happen.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      software = true;
    }
  }
  if (software) {
    // Present the software renderer's pixels straight to the window (or keep them in memory)
    // instead of through an OpenGL texture: no OpenGL library is loaded at all.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // This also catches an accelerated renderer that could not be created, where software is still
  // false. If the result is null here too, Open fails.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  return renderer_ != nullptr;
}

// SDL calls this as an event is being queued, before the loop can take it out, which is why saving
// happens here and not in Handle. Returning 1 keeps the event, so SDL_QUIT still reaches the loop
// and ends it.
int SdlApp::EventFilter(void* self, SDL_Event* event) {
  auto* app = static_cast<SdlApp*>(self);
  switch (event->type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_TERMINATING:
    case SDL_QUIT:
      // The platform may end the process right after these: store what must not be lost now.
      if (app->onSuspend) app->onSuspend();
      break;
    default: break;
  }
  return 1;
}

// Output pixels for one window unit: a window 1280 wide with 2560 pixels of output gives 2. A
// width of 0 gives 1 and avoids the division.
float SdlApp::OutputScale() const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  return ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1.0f;
}

void SdlApp::UpdateSizes() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  world_.SetWindowSize({static_cast<float>(w), static_cast<float>(h)});
  world_.SetOverlayScale(std::min(static_cast<float>(w) / REFERENCE_WIDTH, static_cast<float>(h) / REFERENCE_HEIGHT));
#ifdef __EMSCRIPTEN__
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  Log::Info("The page is " + std::to_string(w) + "x" + std::to_string(h) + ", drawn at " + std::to_string(ow) + "x" +
            std::to_string(oh));
#endif
}

void SdlApp::StartSound() {
  if (!options_.sound || audio_) return;
  // Without a sound device the game still plays, silently.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Info(std::string("No sound: ") + SDL_GetError());
    options_.sound = false;
    return;
  }
  audio_ = std::make_unique<SdlAudio>();
}

void SdlApp::AfterFirstFrame() {
  if (afterFirstFrameDone_) return;
  afterFirstFrameDone_ = true;
  canvas_->DropDecoder();
  if (onFirstFrame) onFirstFrame();
  // The icon only shows in the desktop's task list, so its picture is read once the window shows.
  if (!options_.icon.empty()) {
    std::string why;
    if (SDL_Surface* icon = LoadPng(options_.assets / (options_.icon + ".png"), why)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    } else {
      Log::Warning("No window icon " + options_.icon + ": " + why);
    }
  }
  // The sound server and its libraries (a few megabytes) are opened by the first press or key,
  // ahead of the sound it will make, or by the first sound, whichever comes first.
  if (options_.sound)
    world_.GetAudio().output = [this](const std::string& sound, float volume) {
      StartSound();
      if (audio_) audio_->Play(sound, volume);
    };
}

void SdlApp::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateSizes();
}

void SdlApp::Handle(const SDL_Event& e) {
  Input& input = world_.GetInput();
  switch (e.type) {
    case SDL_QUIT: world_.Quit(); break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSizes();
      // The window's pixels may be new or spoilt: the next frame draws all of them.
      drawer_->Invalidate();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (afterFirstFrameDone_) StartSound();
      if (e.button.button == SDL_BUTTON_LEFT) input.PointerDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT) input.PointerUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_MOUSEMOTION: input.PointerMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)); break;
    case SDL_TEXTINPUT: input.TextInput(e.text.text); break;
    case SDL_KEYDOWN: {
      if (afterFirstFrameDone_) StartSound();
      const SDL_Keycode code = e.key.keysym.sym;
      const bool altEnter = (code == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0);
      if ((code == SDLK_F11 || altEnter) && !e.key.repeat) {
        ToggleFullscreen();
        break;
      }
      const Key key = ToKey(e.key.keysym);
      // A letter held down repeats: for keyboard play one press is one choice.
      const bool letter = key >= Key::A && key <= Key::Num9;
      if (key != Key::Other && !(letter && e.key.repeat)) input.KeyDown(key);
      break;
    }
    default: break;
  }
}

// EndFrame comes last, since it may destroy cached textures and it advances the frame number their
// age is measured by. The background colour is repeated in SaveScreenshot and has to stay the same
// in both.
void SdlApp::DrawFrame() {
  drawer_->Draw(world_, *canvas_, OutputScale(), Color{0.05f, 0.09f, 0.07f, 1});
  SDL_RenderPresent(renderer_);
  canvas_->EndFrame();
}

bool SdlApp::SaveScreenshot(const std::filesystem::path& file, std::string& error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    error = std::string("cannot take a screenshot: ") + SDL_GetError();
    return false;
  }
  // What was presented last is drawn again, since a presented buffer may not be readable.
  SceneDrawer drawer;
  drawer.Draw(world_, *canvas_, OutputScale(), Color{0.05f, 0.09f, 0.07f, 1});
  // Read before anything is presented. On failure why holds SDL's reason, or SavePng's when the
  // reading went well; the surface is freed either way.
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
  std::string why = read ? "" : SDL_GetError();
  const bool saved = read && SavePng(surface, file, why);
  if (!saved) error = "cannot write the screenshot " + file.string() + ": " + why;
  SDL_FreeSurface(surface);
  return saved;
}

void SdlApp::RunFrame(double seconds, bool realTime) {
  if (realTime) SDL_Delay(static_cast<Uint32>(seconds * 1000));
  SDL_Event event;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT) world_.Quit();
  world_.Frame(seconds);
  if (options_.videoDriver != "offscreen") DrawFrame();
  AfterFirstFrame();
}

bool SdlApp::Screenshot(const std::filesystem::path& file, std::string& error) {
  DrawFrame();
  const bool saved = SaveScreenshot(file, error);
  AfterFirstFrame();
  return saved;
}

// Offscreen nobody could take over: the run ends with its script.
void SdlApp::ScriptEnded() {
  if (options_.videoDriver == "offscreen") world_.Quit();
}

double SdlApp::MillisecondsSinceStart() { return MillisecondsSinceProcessStart(); }

bool SdlApp::Step(double idleSeconds, bool gotEvents, bool wasAnimating) {
  const double t = SteadySeconds();
  world_.Frame(t - lastTime_, idleSeconds);
  lastTime_ = t;
  // A frame that only ran a due wait and changed nothing on screen is not drawn again.
  const bool changed = world_.TakeChanged();
  if (!(wasAnimating || gotEvents || world_.IsAnimating() || changed || !firstFrameReported_)) return false;
  DrawFrame();
  ++framesDrawn_;
  if (!firstFrameReported_) {
    firstFrameReported_ = true;
#ifdef __EMSCRIPTEN__
    Log::Info("First frame drawn");
    web::PageReady();
#else
    Log::Info("First frame drawn " + std::to_string(static_cast<int>(MillisecondsSinceStart())) + " ms after the start");
#endif
    AfterFirstFrame();
  }
  return true;
}

#ifdef __EMSCRIPTEN__
namespace {
SdlApp* browserApp = nullptr;

// How long the last drawn frames took (the world's step and the drawing), for the page's figures.
std::vector<double>& FrameMilliseconds() {
  static std::vector<double> times;
  return times;
}
}  // namespace

void SdlApp::BrowserFrame() {
  if (ended_) return;
  const bool wasAnimating = world_.IsAnimating();
  bool gotEvents = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    gotEvents = true;
  }
  if (hidden_) {
    lastTime_ = SteadySeconds();
    return;
  }
  if (world_.QuitRequested()) {
    ended_ = true;
    if (onSuspend) onSuspend();
    emscripten_cancel_main_loop();
    web::LeavePage();
    return;
  }
  const double start = SteadySeconds();
  if (Step(0, gotEvents, wasAnimating)) {
    auto& times = FrameMilliseconds();
    if (times.size() >= 1000) times.erase(times.begin(), times.begin() + 500);
    times.push_back((SteadySeconds() - start) * 1000.0);
  }
}

// The durations of the drawn frames since the last call, as a JSON array of milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cardgame_frame_times() {
  static std::string text;
  text = nlohmann::json(FrameMilliseconds()).dump();
  FrameMilliseconds().clear();
  return text.c_str();
}

// The page's test hook: the scene as the dump step writes it, with the window and the rectangles
// in the canvas's own pixels (the page's pixels times the device's pixel ratio), as a test that
// taps or looks at a screenshot counts them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cardgame_dump() {
  static std::string text;
  if (!browserApp) return "null";
  const float scale = browserApp->OutputScale();
  nlohmann::json scene = nlohmann::json::parse(DumpScene(browserApp->GetWorld(), scale));
  for (const char* side : {"width", "height"}) scene["window"][side] = scene["window"][side].get<double>() * scale;
  for (auto& object : scene["objects"]) {
    if (!object["rect"].is_object()) continue;
    for (const char* field : {"x", "y", "width", "height"})
      object["rect"][field] = object["rect"][field].get<double>() * scale;
  }
  text = scene.dump();
  return text.c_str();
}

// A hidden tab is an app in the background: what the game holds is stored now, since the page may
// be ended without another word, and its clock stops until the tab is seen again.
extern "C" EMSCRIPTEN_KEEPALIVE void cardgame_hidden(int hidden) {
  if (browserApp) browserApp->SetHidden(hidden != 0);
}

void SdlApp::SetHidden(bool hidden) {
  if (hidden && !hidden_ && onSuspend) onSuspend();
  if (!hidden) {
    lastTime_ = SteadySeconds();
    drawer_->Invalidate();
  }
  hidden_ = hidden;
}

// The browser's back gesture is the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void cardgame_back() {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_AC_BACK;
  event.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&event);
}
#endif

int SdlApp::Run() {
  lastTime_ = SteadySeconds();
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: a step per animation frame, with no Asyncify and no blocking.
  // The call does not return, and main's objects stay alive behind it.
  browserApp = this;
  if (script_) Log::Warning("Scripts do not run in a browser; the page drives the game");
  emscripten_set_main_loop_arg([](void* self) { static_cast<SdlApp*>(self)->BrowserFrame(); }, this, 0, 1);
  return 0;
#else
  while (!world_.QuitRequested()) {
    if (script_) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) Handle(event);
      if (!script_->RunNext() && !world_.QuitRequested()) {
        const int status = script_->ExitStatus();
        script_.reset();
        if (status != 0) return status;
        lastTime_ = SteadySeconds();
      }
      continue;
    }

    double idle = 0;
    bool gotEvents = false;
    const bool wasAnimating = world_.IsAnimating();
    if (!wasAnimating) {
      // Nothing moves: sleep until input arrives or a routine's wait ends.
      const double wake = std::min(world_.NextWakeIn(), 30.0);
      const double before = SteadySeconds();
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wake * 1000.0)))) {
        Handle(event);
        gotEvents = true;
      }
      idle = SteadySeconds() - before;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      Handle(event);
      gotEvents = true;
    }
    // Cards gliding read as smoothly at half the rate, for half the drawing.
    if (Step(idle, gotEvents, wasAnimating)) pacer_.FramePresented(world_.OnlyGliding() ? 2 : 1);
  }
  return script_ ? script_->ExitStatus() : 0;
#endif
}

}  // namespace runtime
