#pragma once

#include <fstream>
#include <istream>
#include <memory>
#include <string>

namespace runtime {

class SdlApp;
class World;

// Runs automation steps against the live game, one per line:
//   wait SECONDS | frames N | click X Y | drag X1 Y1 X2 Y2 | key NAME | type TEXT
//   screenshot FILE.png | dump FILE.json (or - for standard output) | quit
// Coordinates are window pixels from the top left. Frames run at a fixed 1/60 s, as fast as the
// machine allows, so a script gives the same result on every run. Blank lines and lines starting
// with '#' are skipped.
class ScriptRunner {
 public:
  // source: a file name, or "-" for standard input (steps are read as they arrive).
  ScriptRunner(SdlApp& app, World& world, const std::string& source);
  bool Opened() const { return in_ != nullptr; }
  // Runs the next step; false once the script has ended (by quit, its end, or an error).
  bool RunNext();
  // 0 while all went well; 2 after a step that could not be run.
  int ExitStatus() const { return status_; }
  void RunFrames(int frames, bool realTime = false);

 private:
  bool Fail(const std::string& message);

  SdlApp& app_;
  World& world_;
  std::ifstream file_;
  std::istream* in_ = nullptr;
  int line_ = 0;
  int status_ = 0;
};

}  // namespace runtime
