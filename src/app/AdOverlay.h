#pragma once

#include <memory>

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
