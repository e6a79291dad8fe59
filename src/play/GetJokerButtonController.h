#pragma once

#include <functional>

#include "runtime/Component.h"
#include "runtime/Routine.h"
#include "runtime/Tween.h"

namespace runtime {
class TextLabel;
}

// Where the joker button learns whether a rewarded video is ready, and asks for one.
class JokerVideoSource {
 public:
  virtual ~JokerVideoSource() = default;
  virtual bool IsRewardedVideoLoaded() = 0;
  virtual void FetchAsyncRewardedVideo() = 0;
};

// The joker button of the game screen: shown only while a rewarded video is ready and the human
// player may take a joker; it keeps a video requested while none is ready.
class GetJokerButtonController : public runtime::Component {
 public:
  runtime::TextLabel* label = nullptr;
  // The game driver clears it while the computer players play.
  bool show = true;
  // How long the button takes to open or fold; 0: at once.
  float scaleSeconds = 0.2f;
  // Game seconds; far in the past, so the first check asks for a video at once.
  float _rewardedVideoRequestedTime = -1000;
  // The game driver's ShowJokerRewardDialog.
  std::function<void()> onShowRewardDialog;
  // Borrowed, set by the screen (the ad front's joker slot); none: never a video.
  JokerVideoSource* videoSource = nullptr;

  // The press (the screen wires its button to it): opens the reward dialog when the button may be
  // offered and a video is ready.
  void GetJoker();
  // The game is over: the button goes at once and is not offered again.
  void Withdraw();

 protected:
  void Start() override;

 private:
  runtime::Routine CheckJockerAvailability();
  JokerVideoSource& Videos();
  void ScaleHeightTo(float height);

  runtime::TweenPtr scaling_;
};
