#pragma once

#include <functional>
#include <utility>

// A flag that runs an action when it changes: one for the change to true, one for false.
class BooleanStateMachine {
 public:
  using Action = std::function<void()>;

  BooleanStateMachine(bool initialState, Action trueAction, Action falseAction)
      : trueAction_(std::move(trueAction)), falseAction_(std::move(falseAction)), state_(initialState) {}

  bool state() const { return state_; }
  void SetState(bool value) {
    if (value == state_) return;
    state_ = value;
    const Action& action = value ? trueAction_ : falseAction_;
    if (action) action();
  }

 private:
  Action trueAction_;
  Action falseAction_;
  bool state_;
};
