#pragma once

#include <memory>

#include "runtime/Math.h"

namespace runtime {
class World;
}
namespace xol::AdMediator::sdk {
class TestAdPresenter;
}

// Draws the test ad network's ads over every screen: the banner as a strip at the top edge,
// interstitials and rewarded videos as full-window panels with a close button. While a
// full-window ad is up the game under it is paused and gets no touches, as on a phone where the
// ad covers the app. Made once, before the first screen; it lives as long as the world.
std::shared_ptr<xol::AdMediator::sdk::TestAdPresenter> MakeAdOverlay(runtime::World& world);

// The banner's place at the top edge, in window pixels: a standard 320 x 50 strip, drawn at a
// phone's size on an upright window and a little larger than the reference layout's otherwise.
// The table keeps the strip (top margin, banner, bottom margin) free while ads are on.
struct BannerStrip {
  float width, height, margin;
  float Bottom() const { return 2 * margin + height; }
};
BannerStrip BannerStripFor(runtime::Vec2 window, float overlayScale);
