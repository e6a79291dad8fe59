#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace runtime {

class World;

// A screen being loaded in the background: it is made ready at once and opens when released.
class ScreenLoad {
 public:
  int Screen() const { return screen_; }
  // Lets the screen open at the end of the current frame.
  void Release() { released_ = true; }
  bool Released() const { return released_; }
  bool IsDone() const { return done_; }
  float Progress() const { return done_ ? 1.0f : 0.9f; }

 private:
  friend class Screens;
  explicit ScreenLoad(int screen) : screen_(screen) {}
  int screen_;
  bool released_ = false;
  bool done_ = false;
  bool cancelled_ = false;
};

// Screens by number, each made by a set-up function that creates its objects.
class Screens {
 public:
  using Setup = std::function<void(World&)>;

  void Register(int screen, Setup setup) { setups_[screen] = std::move(setup); }
  bool IsRegistered(int screen) const { return setups_.count(screen) != 0; }
  // Ends the current screen and its objects (those kept across screens stay) at the end of this
  // frame, then sets up the new one. A later request in the same frame wins.
  void Open(int screen);
  // Loads a screen while the current one goes on; it opens once the returned load is released.
  // Opening another screen first drops the load.
  std::shared_ptr<ScreenLoad> LoadInBackground(int screen);
  // The screen shown, or -1 before the first.
  int Current() const { return current_; }
  // A screen waits to be opened at the end of the frame.
  bool HasPending() const { return pending_.has_value() || (load_ && load_->released_); }

 private:
  friend class World;
  // The screen to open now, if any; called by the World at the end of a frame.
  std::optional<int> TakePending();
  void Opened(int screen);
  std::map<int, Setup> setups_;
  std::optional<int> pending_;
  std::shared_ptr<ScreenLoad> load_;
  int current_ = -1;
};

}  // namespace runtime
