#pragma once

#include <functional>

namespace xol::AdMediator {

// One banner unit of an ad network, as the banner mediator drives it.
class IBanner {
 public:
  virtual ~IBanner() = default;
  // Requests a new ad; failed is called at most once, if this load fails.
  virtual void load(std::function<void()> failed) = 0;
  // False unless an ad is loaded and the view exists.
  virtual bool Show() = 0;
  virtual void Hide() = 0;
  // Releases the view; the next load makes it again.
  virtual void Destroy() = 0;
};

}  // namespace xol::AdMediator
