/*
 * Plays a script of one step per line against a world. The first word of a line picks a member
 * function from a table, and that function reads its arguments from the rest of the line. Steps
 * act through the world's Input and let time pass through the host's RunFrame, so the same script
 * can run under different hosts. RunAll repeats RunNext until it returns false: at the end of the
 * input, after a quit, or after a failed step, which also sets the status to 2.
 */
#include "runtime/script/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/SceneDump.h"
#include "runtime/script/Gestures.h"

namespace runtime {

namespace {
// Leaves key untouched when the name is unknown, which lets the key step try the name as a single
// character instead.
bool KeyByName(const std::string& name, runtime::Key& key) {
  static const std::map<std::string, runtime::Key> keys = {
      {"escape", Key::Escape}, {"back", Key::Escape}, {"return", Key::Return}, {"enter", Key::Return},
      {"backspace", Key::Backspace}, {"tab", Key::Tab}, {"space", Key::Space}, {"left", Key::Left},
      {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down}, {"backtab", Key::BackTab}, {"f1", Key::F1},
      {"f9", Key::F9}, {"f11", Key::F11}};
  const auto it = keys.find(name);
  if (it == keys.end()) return false;
  key = it->second;
  return true;
}

// Seconds of a wait or sleep step, whole frames of them.
bool ReadSeconds(std::istringstream& args, int& frames) {
  double seconds = 0;
  if (!(args >> seconds) || seconds < 0 || seconds > 3600) return false;
  // Part frames round up: at 1/60 s a frame, 0.5 s is 30 frames and 0.51 s (30.6) is 31. The small
  // subtraction keeps a rounding error just above a whole number from adding a frame.
  frames = static_cast<int>(std::ceil(seconds / ScriptRunner::FRAME - 1e-9));
  return true;
}
}  // namespace

ScriptRunner::ScriptRunner(World& world, ScriptHost& host, const std::string& source) : world_(world), host_(host) {
  if (source == "-") {
    in_ = &std::cin;
  } else {
    file_.open(source);
    // in_ is pointed at the file only once it has opened; RunNext has nothing to run while in_ is
    // null.
    if (file_) in_ = &file_;
  }
}

// The stream is borrowed, so it must outlive the runner.
ScriptRunner::ScriptRunner(World& world, ScriptHost& host, std::istream& steps) : world_(world), host_(host), in_(&steps) {}

// Built once, at the first call. A new step needs an entry here to be found by RunNext.
const std::map<std::string, ScriptRunner::Step>& ScriptRunner::Steps() {
  static const std::map<std::string, Step> steps = {
      {"wait", &ScriptRunner::Wait},     {"sleep", &ScriptRunner::Sleep},   {"until", &ScriptRunner::Until},
      {"frames", &ScriptRunner::Frames}, {"click", &ScriptRunner::Click},   {"tap", &ScriptRunner::Tap},
      {"drag", &ScriptRunner::Drag},     {"hold", &ScriptRunner::Hold},     {"key", &ScriptRunner::Key},
      {"type", &ScriptRunner::Type},
      {"screenshot", &ScriptRunner::Screenshot}, {"dump", &ScriptRunner::Dump}, {"quit", &ScriptRunner::Quit},
  };
  return steps;
}

// Returns false so that a step can end with "return Fail(...)", which also stops RunAll.
bool ScriptRunner::Fail(const std::string& message) {
  const std::string text = "script line " + std::to_string(line_) + ": " + message;
  if (report)
    report(text);
  else
    std::cerr << text << "\n";
  status_ = 2;
  world_.Quit();
  return false;
}

void ScriptRunner::RunFrames(int frames, bool realTime) {
  // Checked before each frame, so a quit in the middle of a long wait cuts it short.
  for (int i = 0; i < frames && !world_.QuitRequested(); ++i) host_.RunFrame(FRAME, realTime);
}

bool ScriptRunner::RunNext() {
  if (!in_ || world_.QuitRequested()) return false;
  std::string text;
  if (!std::getline(*in_, text)) {
    // Clearing in_ makes later calls return at the top, so the host is told of the end only once.
    // The world is not asked to quit here.
    in_ = nullptr;
    ended_ = true;
    host_.ScriptEnded();
    return false;
  }
  // Blank lines and comments count too, so the number in an error message matches the script.
  ++line_;
  std::istringstream line(text);
  std::string step;
  if (!(line >> step) || step[0] == '#') return true;
  const auto it = Steps().find(step);
  if (it == Steps().end()) return Fail("unknown step '" + step + "'");
  return (this->*(it->second))(line);
}

void ScriptRunner::RunAll() {
  while (RunNext()) {
  }
}

bool ScriptRunner::Wait(std::istringstream& args) {
  int frames = 0;
  if (!ReadSeconds(args, frames)) return Fail("wait takes seconds from 0 to 3600");
  RunFrames(frames);
  return true;
}

// Like wait, but frames keep pace with the clock: for what happens outside the game's time, such
// as answers from a server or an ad network.
bool ScriptRunner::Sleep(std::istringstream& args) {
  int frames = 0;
  if (!ReadSeconds(args, frames)) return Fail("sleep takes seconds from 0 to 3600");
  RunFrames(frames, true);
  return true;
}

// Frames in step with the clock until the object is shown: active and not scaled to nothing.
bool ScriptRunner::Until(std::istringstream& args) {
  std::string name;
  double seconds = 10;
  if (!(args >> name)) return Fail("until takes an object name and at most how many seconds");
  // Optional: when nothing follows the name, seconds keeps its 10.
  args >> seconds;
  auto shown = [&] {
    // Looked up afresh each time, as the object may not exist yet when the step begins.
    const GameObject* o = world_.Find(name);
    if (!o) return false;
    const Vec3 s = o->LossyScale();
    return s.x != 0 && s.y != 0;
  };
  const int limit = static_cast<int>(std::ceil(seconds / FRAME));
  // The test comes before the frame, so an object that is already shown costs no time.
  for (int i = 0; i < limit && !shown() && !world_.QuitRequested(); ++i) RunFrames(1, true);
  if (!shown()) return Fail("'" + name + "' was not shown within " + std::to_string(seconds) + " s");
  return true;
}

bool ScriptRunner::Frames(std::istringstream& args) {
  int n = 0;
  if (!(args >> n) || n < 0 || n > 1000000) return Fail("frames takes a count");
  RunFrames(n);
  return true;
}

bool ScriptRunner::Click(std::istringstream& args) {
  float x = 0, y = 0;
  if (!(args >> x >> y)) return Fail("click takes X Y");
  // A tap takes two frames of game time, one with the pointer down and one after its release.
  TapGesture(world_, {x, y}, [this] { RunFrames(1); });
  return true;
}

// By name, so scripts survive layout changes: the middle of the object's rectangle.
bool ScriptRunner::Tap(std::istringstream& args) {
  std::string name;
  if (!(args >> name)) return Fail("tap takes an object name");
  const GameObject* object = world_.Find(name);
  if (!object || !object->ActiveInHierarchy()) return Fail("no shown object '" + name + "'");
  // The point is worked out once, before the press, so the release lands on the same pixel even if
  // the object moves.
  TapGesture(world_, world_.WindowPointOf(*object), [this] { RunFrames(1); });
  return true;
}

bool ScriptRunner::Drag(std::istringstream& args) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!(args >> x1 >> y1 >> x2 >> y2)) return Fail("drag takes X1 Y1 X2 Y2");
  // Takes 12 frames in all: one after the press, one after each of the 10 moves and one after the
  // release.
  DragGesture(world_, {x1, y1}, {x2, y2}, 10, [this] { RunFrames(1); });
  return true;
}

// Pressed on an object (by name, as tap) or a window pixel and kept down for that long in game
// time, then released: the gesture that quick-plays a card.
bool ScriptRunner::Hold(std::istringstream& args) {
  constexpr const char* usage = "hold takes NAME SECONDS or X Y SECONDS";
  std::vector<std::string> words;
  for (std::string w; args >> w;) words.push_back(w);
  // The count tells the two forms apart, and the last word is the time in both: "hold Card 0.5" or
  // "hold 100 200 0.5".
  if (words.size() != 2 && words.size() != 3) return Fail(usage);
  std::istringstream seconds(words.back());
  int frames = 0;
  if (!ReadSeconds(seconds, frames)) return Fail(usage);
  Vec2 at{};
  if (words.size() == 3) {
    std::istringstream xy(words[0] + " " + words[1]);
    if (!(xy >> at.x >> at.y)) return Fail(usage);
  } else {
    const GameObject* object = world_.Find(words[0]);
    if (!object || !object->ActiveInHierarchy()) return Fail("no shown object '" + words[0] + "'");
    at = world_.WindowPointOf(*object);
  }
  // A time of 0 gives no frames, so at least one is forced; otherwise press and release would fall
  // into the same frame.
  HoldGesture(world_, at, std::max(frames, 1), [this] { RunFrames(1); });
  return true;
}

bool ScriptRunner::Key(std::istringstream& args) {
  std::string name;
  if (!(args >> name)) return Fail("key takes a name");
  runtime::Key key;
  // A named key sends only the key press and no text, so "space" does not type a space.
  if (KeyByName(name, key)) {
    world_.GetInput().KeyDown(key);
  } else if (name.size() == 1) {
    // As a keyboard does: the key goes down, and its character is typed.
    if (KeyOfChar(name[0]) != runtime::Key::Other) world_.GetInput().KeyDown(KeyOfChar(name[0]));
    world_.GetInput().TextInput(name);
  } else {
    return Fail("no key '" + name + "'");
  }
  // Gives the game a frame to handle the key before the next step runs.
  RunFrames(1);
  return true;
}

bool ScriptRunner::Type(std::istringstream& args) {
  std::string rest;
  std::getline(args, rest);
  // Only the space that separates the step from its text is dropped; further leading spaces are
  // typed.
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  world_.GetInput().TextInput(rest);
  RunFrames(1);
  return true;
}

bool ScriptRunner::Screenshot(std::istringstream& args) {
  std::string file;
  if (!(args >> file)) return Fail("screenshot takes a file name");
  std::string error;
  if (!host_.Screenshot(file, error)) return Fail(error);
  return true;
}

bool ScriptRunner::Dump(std::istringstream& args) {
  std::string file;
  if (!(args >> file)) return Fail("dump takes a file name or -");
  const std::string json = DumpScene(world_, host_.OutputScale());
  if (file == "-") {
    std::cout << json << std::endl;
    return true;
  }
  std::ofstream out(file, std::ios::trunc);
  out << json << "\n";
  // One check after writing is enough for a file that did not open, since writing to it fails as
  // well.
  if (!out) return Fail("cannot write " + file);
  return true;
}

// Returning false ends RunAll as a failure does, but the status stays as it was.
bool ScriptRunner::Quit(std::istringstream&) {
  world_.Quit();
  return false;
}

}  // namespace runtime
