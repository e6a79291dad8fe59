#pragma once

#include "util/AnimatedScaler.h"
#include "runtime/Audio.h"
#include "runtime/GameObject.h"

// The dialogs' common opening: scale the panel up and play its sound as it arrives.
inline void ShowPanel(runtime::GameObject& panel) {
  constexpr float SOUND_DELAY = 0.25f;
  if (auto* scaler = panel.GetComponent<AnimatedScaler>()) scaler->Show();
  if (auto* sound = panel.GetComponent<runtime::SoundSource>()) sound->PlayDelayed(SOUND_DELAY);
}
