#pragma once

#include "util/AnimatedScaler.h"
#include "util/DialogDim.h"
#include "runtime/Audio.h"
#include "runtime/GameObject.h"

// The dialogs' common opening: scale the panel up, dim what lies behind it and play its sound as it
// arrives.
inline void ShowPanel(runtime::GameObject& panel) {
  constexpr float SOUND_DELAY = 0.25f;
  if (auto* scaler = panel.GetComponent<AnimatedScaler>()) scaler->Show();
  if (auto* dim = panel.GetComponent<DialogDim>()) dim->Raise();
  if (auto* sound = panel.GetComponent<runtime::SoundSource>()) sound->PlayDelayed(SOUND_DELAY);
}
