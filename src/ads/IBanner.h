#pragma once

#include <functional>
#include <string>

namespace xol::AdMediator {

// Where a banner sits on the screen.
enum class BannerPosition { TOP = 0, BOTTOM = 1 };

// One banner unit of an ad network, as the banner mediator drives it.
class IBanner {
 public:
  virtual ~IBanner() = default;
  // Makes the view at once (standard banner size, at the given edge), hidden; nothing is loaded yet.
  virtual void Init(const std::string& adUnitId, BannerPosition position) = 0;
  // Requests a new ad, making the view again if it was destroyed; failedCallback is called at most
  // once, if this load fails. It may be called on an ad network thread.
  virtual void load(std::function<void()> failedCallback) = 0;
  // False unless an ad is loaded and the view exists; otherwise makes the view visible.
  virtual bool Show() = 0;
  // Makes the view invisible; its ad stays loaded.
  virtual void Hide() = 0;
  // Releases the view; the next load makes it again.
  virtual void Destroy() = 0;
};

}  // namespace xol::AdMediator
