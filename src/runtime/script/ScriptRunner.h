#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <map>
#include <sstream>
#include <string>

namespace runtime {

class World;

// What the script runner needs of the program that runs the world: a window, or none.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // One frame of the given length; realTime: wait that long first, so that what happens outside
  // the game's time (servers, the ad network) keeps pace. A host with a window draws the frame.
  virtual void RunFrame(double seconds, bool realTime) = 0;
  // What the player sees, as a PNG; false with the reason when it cannot be had.
  virtual bool Screenshot(const std::filesystem::path& file, std::string& error) = 0;
  // Output pixels per window pixel, for the rectangles of the scene dump.
  virtual float OutputScale() const { return 1; }
  // The script has ended without quit: a host that nobody could take over from ends the run.
  virtual void ScriptEnded() = 0;
};

// Runs automation steps against the live game, one per line:
//   wait SECONDS | sleep SECONDS | until NAME [SECONDS] | frames N | click X Y | tap NAME
//   drag X1 Y1 X2 Y2 | hold NAME SECONDS | hold X Y SECONDS | key NAME | type TEXT
//   screenshot FILE.png | dump FILE.json (or -) | quit
// Coordinates are window pixels from the top left. Frames run at a fixed 1/60 s, as fast as the
// machine allows, so a script gives the same result on every run. Blank lines and lines starting
// with '#' are skipped.
class ScriptRunner {
 public:
  static constexpr double FRAME = 1.0 / 60.0;
  // source: a file name, or "-" for standard input (steps are read as they arrive).
  ScriptRunner(World& world, ScriptHost& host, const std::string& source);
  // Steps from a stream the caller keeps.
  ScriptRunner(World& world, ScriptHost& host, std::istream& steps);
  bool Opened() const { return in_ != nullptr || ended_; }
  // Runs the next step; false once the script has ended (by quit, its end, or an error).
  bool RunNext();
  // Runs every step.
  void RunAll();
  // 0 while all went well; 2 after a step that could not be run.
  int ExitStatus() const { return status_; }
  // Where a failed step is reported (standard error by default).
  std::function<void(const std::string&)> report;

 private:
  using Step = bool (ScriptRunner::*)(std::istringstream& args);
  static const std::map<std::string, Step>& Steps();
  bool Fail(const std::string& message);
  void RunFrames(int frames, bool realTime = false);

  bool Wait(std::istringstream& args);
  bool Sleep(std::istringstream& args);
  bool Until(std::istringstream& args);
  bool Frames(std::istringstream& args);
  bool Click(std::istringstream& args);
  bool Tap(std::istringstream& args);
  bool Drag(std::istringstream& args);
  bool Hold(std::istringstream& args);
  bool Key(std::istringstream& args);
  bool Type(std::istringstream& args);
  bool Screenshot(std::istringstream& args);
  bool Dump(std::istringstream& args);
  bool Quit(std::istringstream& args);

  World& world_;
  ScriptHost& host_;
  std::ifstream file_;
  std::istream* in_ = nullptr;
  bool ended_ = false;
  int line_ = 0;
  int status_ = 0;
};

}  // namespace runtime
