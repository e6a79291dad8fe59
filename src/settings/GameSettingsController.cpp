/*
 * Stores the table's look, the animation speed and the sound volume, and gathers bursts of changes
 * into single file writes. The static setters pass the store's answer to Changed, which raises one
 * static flag, and StoreChanges clears that flag and flushes. On the settings screen, Update
 * copies the picker's colour into the settings each frame and calls StoreChanges while no pointer
 * is pressed. The tint is also cached statically, so once it is found the store passed to Color no
 * longer matters until ForgetSavedColor.
 */
#include "settings/GameSettingsController.h"

#include <exception>
#include <string>
#include <utility>

#include "runtime/Audio.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/ui/ColorPicker.h"

using runtime::PreferenceStore;

float GameSettingsController::AudioVolume(PreferenceStore& prefs) { return prefs.GetFloat(AUDIO_LEVEL_KEY, 1.0f); }
void GameSettingsController::AudioVolume(PreferenceStore& prefs, float volume) { Changed(prefs.SetFloat(AUDIO_LEVEL_KEY, volume)); }
int32_t GameSettingsController::BackgroundImageIndex(PreferenceStore& prefs) { return prefs.GetInt(BACKGROUND_IMAGE_INDEX_KEY, 0); }
void GameSettingsController::BackgroundImageIndex(PreferenceStore& prefs, int32_t index) { Changed(prefs.SetInt(BACKGROUND_IMAGE_INDEX_KEY, index)); }
float GameSettingsController::Color_R(PreferenceStore& prefs) { return prefs.GetFloat(COLOR_R_KEY, 0); }
void GameSettingsController::Color_R(PreferenceStore& prefs, float value) { Changed(prefs.SetFloat(COLOR_R_KEY, value)); }
float GameSettingsController::Color_G(PreferenceStore& prefs) { return prefs.GetFloat(COLOR_G_KEY, 0); }
void GameSettingsController::Color_G(PreferenceStore& prefs, float value) { Changed(prefs.SetFloat(COLOR_G_KEY, value)); }
float GameSettingsController::Color_B(PreferenceStore& prefs) { return prefs.GetFloat(COLOR_B_KEY, 0); }
void GameSettingsController::Color_B(PreferenceStore& prefs, float value) { Changed(prefs.SetFloat(COLOR_B_KEY, value)); }
float GameSettingsController::Color_A(PreferenceStore& prefs) { return prefs.GetFloat(COLOR_A_KEY, 0); }
void GameSettingsController::Color_A(PreferenceStore& prefs, float value) { Changed(prefs.SetFloat(COLOR_A_KEY, value)); }

GameSettingsController::Speed GameSettingsController::AnimationSpeed(PreferenceStore& prefs) {
  const int32_t stored = prefs.GetInt(ANIMATION_SPEED_KEY, static_cast<int32_t>(_defaultSpeed));
  // A missing key yields the default speed and passes this check, while a stored 3 is logged and
  // gives Normal whatever the default is.
  if (stored < static_cast<int32_t>(Speed::Normal) || stored > static_cast<int32_t>(Speed::Instant)) {
    runtime::Log::Warning("Unknown animation speed " + std::to_string(stored) + ", using normal");
    return Speed::Normal;
  }
  return static_cast<Speed>(stored);
}

void GameSettingsController::AnimationSpeed(PreferenceStore& prefs, Speed speed) {
  Changed(prefs.SetInt(ANIMATION_SPEED_KEY, static_cast<int32_t>(speed)));
}

// A 0.4 s move takes 0.2 s at Fast and no time at Instant, so a caller that divides by a scaled
// duration must allow for zero.
float GameSettingsController::AnimationTimeFactor(PreferenceStore& prefs) {
  switch (AnimationSpeed(prefs)) {
    case Speed::Fast: return 0.5f;
    case Speed::Instant: return 0.0f;
    case Speed::Normal: break;
  }
  return 1.0f;
}

bool GameSettingsController::SoundEffectsOn(PreferenceStore& prefs) { return prefs.GetInt(SOUND_EFFECTS_KEY, 1) != 0; }
void GameSettingsController::SoundEffectsOn(PreferenceStore& prefs, bool on) { Changed(prefs.SetInt(SOUND_EFFECTS_KEY, on ? 1 : 0)); }

// Muting leaves the stored level alone: at level 0.7 the switch gives 0, and turning effects on
// again brings 0.7 back.
float GameSettingsController::EffectiveVolume(PreferenceStore& prefs) { return SoundEffectsOn(prefs) ? AudioVolume(prefs) : 0.0f; }

// The setters only store, so a new level or switch is heard once this has run.
void GameSettingsController::ApplyVolume(PreferenceStore& prefs, runtime::World& world) { world.GetAudio().SetVolume(EffectiveVolume(prefs)); }

runtime::Color GameSettingsController::Color(PreferenceStore& prefs) {
  // Alpha above 0 marks the cache as filled. While no tint is stored, alpha defaults to 0 and
  // every call reads the store again.
  if (_savedColor.a > 0) return _savedColor;
  _savedColor = {Color_R(prefs), Color_G(prefs), Color_B(prefs), Color_A(prefs)};
  return _savedColor;
}

void GameSettingsController::Color(PreferenceStore& prefs, runtime::Color c) {
  // Update compares the picker with this copy, so c stays unrounded and keeps its own alpha. If
  // the copy took the stored alpha 1, a pick with alpha 0.5 would look new in every frame.
  _savedColor = c;
  Color_R(prefs, c.r);
  Color_G(prefs, c.g);
  Color_B(prefs, c.b);
  Color_A(prefs, 1);
}

runtime::Color GameSettingsController::ColorOrDefault(PreferenceStore& prefs, runtime::Color defaultColor) {
  const runtime::Color c = Color(prefs);
  return c.a >= 1 ? c : defaultColor;
}

bool GameSettingsController::SameColor(runtime::Color a, runtime::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  // The limit is a distance of 0.00001. One 8-bit step in one component is about 0.0039, or
  // 0.000015 squared, and so counts as a change.
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void GameSettingsController::Initialize(PreferenceStore& prefs, runtime::World& world) { ApplyVolume(prefs, world); }

void GameSettingsController::ForgetSavedColor() { _savedColor = {0, 0, 0, 0}; }

void GameSettingsController::SelectImage(int32_t index) {
  if (!backgroundImages || index < 0 || static_cast<size_t>(index) >= backgroundImages->images.size()) return;
  BackgroundImageIndex(_preferences, index);
}

void GameSettingsController::Awake() {
  // Update takes whatever the picker shows as the choice, so the picker has to start from the tint
  // in force.
  if (colorPicker) colorPicker->SetColor(ColorOrDefault(_preferences, backgroundImages ? backgroundImages->defaultColor : runtime::Color{}));
}

void GameSettingsController::Update() {
  if (colorPicker) {
    const runtime::Color picked = colorPicker->GetColor();
    // Comparing first spares the four store writes in each frame in which the picker rests.
    if (!SameColor(picked, Color(_preferences))) Color(_preferences, picked);
  }
  // A choice reaches the file once the finger is lifted: a drag of the volume or across the
  // picker is one write, and a kill after it loses nothing.
  if (!GetWorld().GetInput().PointerPressed()) StoreChanges(_preferences);
}

// The screen can close while a finger is still down, when Update has not yet stored the last
// choice.
void GameSettingsController::OnDestroy() { StoreChanges(_preferences); }

void GameSettingsController::StoreChanges(PreferenceStore& prefs) {
  // Clearing the flag before the flush means a failed flush is logged once and tried again after
  // the next change, not in every frame.
  if (!std::exchange(_unstored, false)) return;
  try {
    prefs.Flush();
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("The settings could not be stored: ") + e.what());
  }
}
