#include "runtime/DeferredText.h"

#include <exception>

#include "runtime/Log.h"

namespace runtime {

std::shared_ptr<DeferredText> DeferredText::Ready(std::optional<std::string> text) {
  auto ready = std::make_shared<DeferredText>(nullptr, nullptr);
  ready->text_ = std::move(text);
  ready->made_ = true;
  return ready;
}

const std::optional<std::string>& DeferredText::Get() {
  const std::lock_guard lock(mutex_);
  if (made_) return text_;
  try {
    if (make_) text_ = make_();
  } catch (const std::exception& e) {
    Log::Error(std::string("A stored text could not be made: ") + e.what());
  }
  if (!text_ && fallback_) text_ = fallback_->Get();
  // What made the text is of no more use: a table copy it holds goes now.
  make_ = nullptr;
  fallback_.reset();
  made_ = true;
  return text_;
}

}  // namespace runtime
