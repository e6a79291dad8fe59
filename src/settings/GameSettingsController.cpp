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

using runtime::Preferences;

float GameSettingsController::AudioVolume() { return Preferences().GetFloat(AUDIO_LEVEL_KEY, 1.0f); }
void GameSettingsController::AudioVolume(float volume) { Changed(Preferences().SetFloat(AUDIO_LEVEL_KEY, volume)); }
int32_t GameSettingsController::BackgroundImageIndex() { return Preferences().GetInt(BACKGROUND_IMAGE_INDEX_KEY, 0); }
void GameSettingsController::BackgroundImageIndex(int32_t index) { Changed(Preferences().SetInt(BACKGROUND_IMAGE_INDEX_KEY, index)); }
float GameSettingsController::Color_R() { return Preferences().GetFloat(COLOR_R_KEY, 0); }
void GameSettingsController::Color_R(float value) { Changed(Preferences().SetFloat(COLOR_R_KEY, value)); }
float GameSettingsController::Color_G() { return Preferences().GetFloat(COLOR_G_KEY, 0); }
void GameSettingsController::Color_G(float value) { Changed(Preferences().SetFloat(COLOR_G_KEY, value)); }
float GameSettingsController::Color_B() { return Preferences().GetFloat(COLOR_B_KEY, 0); }
void GameSettingsController::Color_B(float value) { Changed(Preferences().SetFloat(COLOR_B_KEY, value)); }
float GameSettingsController::Color_A() { return Preferences().GetFloat(COLOR_A_KEY, 0); }
void GameSettingsController::Color_A(float value) { Changed(Preferences().SetFloat(COLOR_A_KEY, value)); }

GameSettingsController::Speed GameSettingsController::AnimationSpeed() {
  const int32_t stored = Preferences().GetInt(ANIMATION_SPEED_KEY, static_cast<int32_t>(_defaultSpeed));
  if (stored < static_cast<int32_t>(Speed::Normal) || stored > static_cast<int32_t>(Speed::Instant)) {
    runtime::Log::Warning("Unknown animation speed " + std::to_string(stored) + ", using normal");
    return Speed::Normal;
  }
  return static_cast<Speed>(stored);
}

void GameSettingsController::AnimationSpeed(Speed speed) {
  Changed(Preferences().SetInt(ANIMATION_SPEED_KEY, static_cast<int32_t>(speed)));
}

float GameSettingsController::AnimationTimeFactor() {
  switch (AnimationSpeed()) {
    case Speed::Fast: return 0.5f;
    case Speed::Instant: return 0.0f;
    case Speed::Normal: break;
  }
  return 1.0f;
}

bool GameSettingsController::SoundEffectsOn() { return Preferences().GetInt(SOUND_EFFECTS_KEY, 1) != 0; }
void GameSettingsController::SoundEffectsOn(bool on) { Changed(Preferences().SetInt(SOUND_EFFECTS_KEY, on ? 1 : 0)); }

float GameSettingsController::EffectiveVolume() { return SoundEffectsOn() ? AudioVolume() : 0.0f; }

void GameSettingsController::ApplyVolume(runtime::World& world) { world.GetAudio().SetVolume(EffectiveVolume()); }

runtime::Color GameSettingsController::Color() {
  if (_savedColor.a > 0) return _savedColor;
  _savedColor = {Color_R(), Color_G(), Color_B(), Color_A()};
  return _savedColor;
}

void GameSettingsController::Color(runtime::Color c) {
  _savedColor = c;
  Color_R(c.r);
  Color_G(c.g);
  Color_B(c.b);
  Color_A(1);
}

runtime::Color GameSettingsController::ColorOrDefault(runtime::Color defaultColor) {
  const runtime::Color c = Color();
  return c.a >= 1 ? c : defaultColor;
}

bool GameSettingsController::SameColor(runtime::Color a, runtime::Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void GameSettingsController::Initialize(runtime::World& world) { ApplyVolume(world); }

void GameSettingsController::ForgetSavedColor() { _savedColor = {0, 0, 0, 0}; }

void GameSettingsController::SelectImage(int32_t index) {
  if (!backgroundImages || index < 0 || static_cast<size_t>(index) >= backgroundImages->images.size()) return;
  BackgroundImageIndex(index);
}

void GameSettingsController::Awake() {
  if (colorPicker) colorPicker->SetColor(ColorOrDefault(backgroundImages ? backgroundImages->defaultColor : runtime::Color{}));
}

void GameSettingsController::Update() {
  if (colorPicker) {
    const runtime::Color picked = colorPicker->GetColor();
    if (!SameColor(picked, Color())) Color(picked);
  }
  // A choice reaches the file once the finger is lifted: a drag of the volume or across the
  // picker is one write, and a kill after it loses nothing.
  if (!GetWorld().GetInput().PointerPressed()) StoreChanges();
}

void GameSettingsController::OnDestroy() { StoreChanges(); }

void GameSettingsController::StoreChanges() {
  if (!std::exchange(_unstored, false)) return;
  try {
    Preferences().Flush();
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("The settings could not be stored: ") + e.what());
  }
}
