#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

// What an operation on outside input gave, or why it gave nothing: a move the player asked for,
// a stored text. The reason goes to the log; shown, when not empty, is the key of the text the
// player reads. A broken invariant is no such outcome: it stays an exception.
template <class T = std::monostate>
class Result {
 public:
  static Result Ok(T value = T{}) {
    Result r;
    r.value_.emplace(std::move(value));
    return r;
  }
  static Result Refused(std::string reason, std::string shown = {}) {
    Result r;
    r.reason_ = std::move(reason);
    r.shown_ = std::move(shown);
    return r;
  }
  // The same refusal, for an operation that gives something else.
  template <class U>
  static Result From(const Result<U>& refused) {
    return Refused(refused.reason(), refused.shown());
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& reason() const { return reason_; }
  const std::string& shown() const { return shown_; }

  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // The value, for the callers that only ask whether there is one.
  std::optional<T> Take() && { return std::move(value_); }

 private:
  Result() = default;
  std::optional<T> value_;
  std::string reason_;
  std::string shown_;
};

// A move applied, or refused with its reason.
using MoveResult = Result<>;
