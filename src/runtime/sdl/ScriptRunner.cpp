/*
 * Plays a line-based script against an SdlApp and its World. RunNext reads one line, picks the
 * step by its first word in one long chain of tests and carries it out there; input steps change
 * the Input and then call RunFrames so that the world runs with the change. RunFrames also empties
 * SDL's event queue, and draws only when the video driver is not offscreen. Fail and quit ask the
 * world to quit, which RunNext and RunFrames test before going on.
 */
#include "runtime/sdl/ScriptRunner.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/sdl/SdlApp.h"

namespace runtime {

namespace {
constexpr double FRAME = 1.0 / 60.0;

bool KeyByName(const std::string& name, Key& key) {
  if (name == "escape" || name == "back") key = Key::Escape;
  else if (name == "return" || name == "enter") key = Key::Return;
  else if (name == "backspace") key = Key::Backspace;
  else if (name == "tab") key = Key::Tab;
  else if (name == "space") key = Key::Space;
  else if (name == "left") key = Key::Left;
  else if (name == "right") key = Key::Right;
  else if (name == "f9") key = Key::F9;
  else if (name == "f11") key = Key::F11;
  else return false;
  return true;
}
}  // namespace

ScriptRunner::ScriptRunner(SdlApp& app, World& world, const std::string& source) : app_(app), world_(world) {
  if (source == "-") {
    in_ = &std::cin;
  } else {
    file_.open(source);
    // A file that will not open leaves in_ null, so Opened gives false and RunNext does nothing.
    if (file_) in_ = &file_;
  }
}

bool ScriptRunner::Fail(const std::string& message) {
  std::cerr << "cardgame: script line " << line_ << ": " << message << "\n";
  status_ = 2;
  world_.Quit();
  return false;
}

void ScriptRunner::RunFrames(int frames, bool realTime) {
  const bool windowed = app_.Options().videoDriver != "offscreen";
  for (int i = 0; i < frames && !world_.QuitRequested(); ++i) {
    // The cast drops the fraction: a frame is 16.67 ms and the delay 16 ms, with the frame's own
    // work on top.
    if (realTime) SDL_Delay(static_cast<Uint32>(FRAME * 1000));
    SDL_Event event;
    // Empties the queue before each frame. Only a quit is acted on; this loop passes no real mouse
    // or keyboard event to the game.
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) world_.Quit();
    // The world gets the same time step whether or not the loop waited, so realTime changes the
    // pace and not the length of a frame in the game.
    world_.Frame(FRAME);
    if (windowed) app_.DrawFrame();
  }
}

bool ScriptRunner::RunNext() {
  if (!in_ || world_.QuitRequested()) return false;
  std::string text;
  if (!std::getline(*in_, text)) {
    // Offscreen nobody could take over: the run ends with its script.
    if (app_.Options().videoDriver == "offscreen") world_.Quit();
    in_ = nullptr;
    return false;
  }
  ++line_;
  std::istringstream line(text);
  std::string step;
  if (!(line >> step) || step[0] == '#') return true;

  Input& input = world_.GetInput();
  if (step == "wait") {
    double seconds = 0;
    if (!(line >> seconds) || seconds < 0 || seconds > 3600) return Fail("wait takes seconds from 0 to 3600");
    // The 1e-9 keeps division error from adding a frame: 0.05 / FRAME comes out just above 3 and
    // would round up to 4.
    RunFrames(static_cast<int>(std::ceil(seconds / FRAME - 1e-9)));
  } else if (step == "sleep") {
    // Like wait, but frames keep pace with the clock: for what happens outside the game's time,
    // such as answers from a server or an ad network.
    double seconds = 0;
    if (!(line >> seconds) || seconds < 0 || seconds > 3600) return Fail("sleep takes seconds from 0 to 3600");
    RunFrames(static_cast<int>(std::ceil(seconds / FRAME - 1e-9)), true);
  } else if (step == "until") {
    // Frames in step with the clock until the object is shown: active and not scaled to nothing.
    std::string name;
    double seconds = 10;
    if (!(line >> name)) return Fail("until takes an object name and at most how many seconds");
    // The number is optional: when the line ends after the name, the read fails and seconds stays
    // 10.
    line >> seconds;
    auto shown = [&] {
      const GameObject* o = world_.Find(name);
      if (!o) return false;
      const Vec3 s = o->LossyScale();
      return s.x != 0 && s.y != 0;
    };
    const int limit = static_cast<int>(std::ceil(seconds / FRAME));
    for (int i = 0; i < limit && !shown() && !world_.QuitRequested(); ++i) RunFrames(1, true);
    if (!shown()) return Fail("'" + name + "' was not shown within " + std::to_string(seconds) + " s");
  } else if (step == "frames") {
    int n = 0;
    if (!(line >> n) || n < 0 || n > 1000000) return Fail("frames takes a count");
    RunFrames(n);
  } else if (step == "click") {
    float x = 0, y = 0;
    if (!(line >> x >> y)) return Fail("click takes X Y");
    input.PointerMove(x, y);
    input.PointerDown(x, y);
    // Without a frame here the press and the release would both fall before the same frame, and
    // the world would not run with the pointer held.
    RunFrames(1);
    input.PointerUp(x, y);
    RunFrames(1);
  } else if (step == "tap") {
    // By name, so scripts survive layout changes: the middle of the object's rectangle.
    std::string name;
    if (!(line >> name)) return Fail("tap takes an object name");
    const GameObject* object = world_.Find(name);
    if (!object || !object->ActiveInHierarchy()) return Fail("no shown object '" + name + "'");
    // Taken once, before the press: if the object moves in the frame between, the release still
    // goes to the old point.
    const Vec2 at = world_.WindowPointOf(*object);
    const float x = at.x, y = at.y;
    input.PointerMove(x, y);
    input.PointerDown(x, y);
    RunFrames(1);
    input.PointerUp(x, y);
    RunFrames(1);
  } else if (step == "drag") {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!(line >> x1 >> y1 >> x2 >> y2)) return Fail("drag takes X1 Y1 X2 Y2");
    input.PointerDown(x1, y1);
    RunFrames(1);
    for (int i = 1; i <= 10; ++i) {
      // Tenths of the way: from x 100 to 300 the moves land on 120, 140 and so on, the last on
      // 300.
      const float t = static_cast<float>(i) / 10.0f;
      input.PointerMove(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
      RunFrames(1);
    }
    input.PointerUp(x2, y2);
    RunFrames(1);
  } else if (step == "key") {
    std::string name;
    if (!(line >> name)) return Fail("key takes a name");
    Key key;
    if (KeyByName(name, key)) {
      input.KeyDown(key);
    } else if (name.size() == 1) {
      input.TextInput(name);
    } else {
      return Fail("no key '" + name + "'");
    }
    RunFrames(1);
  } else if (step == "type") {
    std::string rest;
    std::getline(line, rest);
    // Drops the one space after the step's name, so "type" followed by two spaces and "ab" sends "
    // ab".
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    input.TextInput(rest);
    RunFrames(1);
  } else if (step == "screenshot") {
    std::string file;
    if (!(line >> file)) return Fail("screenshot takes a file name");
    std::string error;
    // RunFrames draws nothing offscreen, so the current scene has to be drawn before it is saved.
    app_.DrawFrame();
    if (!app_.SaveScreenshot(file, error)) return Fail(error);
  } else if (step == "dump") {
    std::string file;
    if (!(line >> file)) return Fail("dump takes a file name or -");
    const std::string json = app_.DumpScene();
    if (file == "-") {
      std::cout << json << std::endl;
    } else {
      std::ofstream out(file, std::ios::trunc);
      out << json << "\n";
      if (!out) return Fail("cannot write " + file);
    }
  } else if (step == "quit") {
    world_.Quit();
    // status_ is left alone, so a script that ends by quit exits with 0.
    return false;
  } else {
    return Fail("unknown step '" + step + "'");
  }
  return true;
}

}  // namespace runtime
