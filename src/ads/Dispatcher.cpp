#include "ads/Dispatcher.h"

#include <exception>
#include <string>
#include <utility>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/World.h"

namespace xol::AdMediator {

namespace {

constexpr size_t QUEUE_CAPACITY = 8;

// The queue's one lock, for the whole process.
std::mutex& QueueLock() {
  static std::mutex lock;
  return lock;
}

std::vector<std::function<void()>> ReservedList() {
  std::vector<std::function<void()>> list;
  list.reserve(QUEUE_CAPACITY);
  return list;
}

}  // namespace

Dispatcher* Dispatcher::instance = nullptr;
std::atomic<bool> Dispatcher::_queued{false};
std::vector<std::function<void()>> Dispatcher::_backlog = ReservedList();
std::vector<std::function<void()>> Dispatcher::_actions = ReservedList();

void Dispatcher::RunOnMainThread(std::function<void()> action) {
  if (!action) return;
  std::lock_guard lock(QueueLock());
  _backlog.push_back(std::move(action));
  _queued.store(true, std::memory_order_release);
}

Dispatcher& Dispatcher::Create(runtime::World& world) {
  if (instance) return *instance;
  runtime::GameObject& holder = world.CreateObject("Dispatcher");
  holder.KeepAcrossScreens();
  Dispatcher& dispatcher = holder.AddComponent<Dispatcher>();
  if (!instance) instance = &dispatcher;
  return dispatcher;
}

void Dispatcher::Awake() {
  if (!instance) instance = this;
}

void Dispatcher::Update() {
  if (instance != this) return;
  if (!_queued.load(std::memory_order_acquire)) return;
  {
    std::lock_guard lock(QueueLock());
    _backlog.swap(_actions);
    _queued.store(false, std::memory_order_relaxed);
  }
  // Outside the lock, so that an action may queue more; those run next frame.
  for (auto& action : _actions) {
    try {
      action();
    } catch (const std::exception& e) {
      runtime::Log::Error(std::string("Dispatcher action failed: ") + e.what());
    } catch (...) {
      runtime::Log::Error("Dispatcher action failed with an unknown error");
    }
  }
  _actions.clear();
}

void Dispatcher::OnDestroy() {
  // The world is going away; a later world makes a new dispatcher. What was queued for this one
  // would reach objects that are gone, so it is dropped.
  if (instance != this) return;
  instance = nullptr;
  std::lock_guard<std::mutex> lock(QueueLock());
  _backlog.clear();
  _queued = false;
}

}  // namespace xol::AdMediator
