#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/IInterstitial.h"
#include "ads/MediationStack.h"

namespace xol::AdMediator {

// One interstitial slot: loads all its units side by side, shows the first loaded one, and keeps
// loads and shows apart by at least the slot's interval on the frame clock.
class InterstitialMediator {
 public:
  // In the order of the slot's units.
  std::vector<std::unique_ptr<IInterstitial>> _interstitials;
  // Frame-clock seconds of the last load pass, or of Init.
  float lastLoadedTime = 0;
  float interval = 0;
  // Frame-clock seconds of the last show, of Init or of the last ResetShowTime.
  float lastShownTime = 0;
  // Prefixes the log lines.
  std::string name;

  // The frame clock: game time in seconds at the start of this frame. None: it stands at 0.
  std::function<double()> clock;

  // Both times start now, so the slot neither loads nor shows for interval seconds.
  void Init(const MediationStack& stack, std::string slotName);
  void RequestAd();
  // force lifts the show interval only, never the need for a loaded ad.
  bool ShowInterstitial(bool force, std::function<void()> callbackAdClosed);
  void ResetShowTime();
  void Destroy();

 private:
  float FrameClock() const;
};

}  // namespace xol::AdMediator
