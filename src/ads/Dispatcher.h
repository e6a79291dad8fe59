#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "runtime/Component.h"

namespace runtime {
class World;
}

namespace xol::AdMediator {

// Hands actions from any thread to the main thread: they run during the dispatcher's next
// per-frame update, in the order queued.
class Dispatcher : public runtime::Component {
 public:
  // The one dispatcher; the first one woken.
  static Dispatcher* instance;

  // Callable from any thread. The action never runs inside this call, even on the main thread;
  // an empty action is ignored.
  static void RunOnMainThread(std::function<void()> action);

  // Makes the dispatcher on an object of its own that stays alive across screens; made once,
  // before the first screen. Answers the existing one when there is one already.
  static Dispatcher& Create(runtime::World& world);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Set when the backlog holds work; read without the lock so an idle frame takes no lock.
  static std::atomic<bool> _queued;
  // Actions queued since the last frame, and the ones being run now; swapped, never copied.
  static std::vector<std::function<void()>> _backlog;
  static std::vector<std::function<void()>> _actions;
};

}  // namespace xol::AdMediator
