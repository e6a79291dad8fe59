#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace runtime {

// A text made once, when first asked for, by whichever thread asks first; a thread that asks
// meanwhile waits for it. When the maker gives nothing, the text is the fallback's (the value it
// replaced), so a text that cannot be made never loses the one before it.
class DeferredText {
 public:
  using Maker = std::function<std::optional<std::string>()>;

  DeferredText(Maker make, std::shared_ptr<DeferredText> fallback)
      : make_(std::move(make)), fallback_(std::move(fallback)) {}
  static std::shared_ptr<DeferredText> Ready(std::optional<std::string> text);

  DeferredText(const DeferredText&) = delete;
  DeferredText& operator=(const DeferredText&) = delete;

  // Any thread. The reference stays valid and unchanged for the object's life.
  const std::optional<std::string>& Get();

 private:
  std::mutex mutex_;
  bool made_ = false;
  Maker make_;
  std::shared_ptr<DeferredText> fallback_;
  std::optional<std::string> text_;
};

}  // namespace runtime
