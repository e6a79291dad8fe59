#pragma once

#include <cstdint>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "settings/BackgroundImages.h"

namespace runtime {
class ColorPicker;
class PreferenceStore;
}

// The table's look and the sound volume, kept in the preference store. The static side holds the
// settings of the store it is given; a component instance drives the settings screen's colour
// picker and picture buttons.
class GameSettingsController : public runtime::Component {
 public:
  static constexpr const char* AUDIO_LEVEL_KEY = "audio_level";
  static constexpr const char* BACKGROUND_IMAGE_INDEX_KEY = "background_image_index";
  static constexpr const char* COLOR_R_KEY = "color_r";
  static constexpr const char* COLOR_G_KEY = "color_g";
  static constexpr const char* COLOR_B_KEY = "color_b";
  static constexpr const char* COLOR_A_KEY = "color_a";
  // Integer, default 0 (Speed::Normal): how fast cards and points move.
  static constexpr const char* ANIMATION_SPEED_KEY = "animation_speed";
  // Integer, default 1: sound effects on (1) or off (0).
  static constexpr const char* SOUND_EFFECTS_KEY = "sound_effects";

  // The stored order of the speeds; their numbers are what the store holds.
  enum class Speed : int32_t { Normal = 0, Fast = 1, Instant = 2 };

  explicit GameSettingsController(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  runtime::ColorPicker* colorPicker = nullptr;
  const BackgroundImages* backgroundImages = nullptr;

  static float AudioVolume(runtime::PreferenceStore& prefs);
  static void AudioVolume(runtime::PreferenceStore& prefs, float volume);
  static int32_t BackgroundImageIndex(runtime::PreferenceStore& prefs);
  static void BackgroundImageIndex(runtime::PreferenceStore& prefs, int32_t index);
  static float Color_R(runtime::PreferenceStore& prefs);
  static void Color_R(runtime::PreferenceStore& prefs, float value);
  static float Color_G(runtime::PreferenceStore& prefs);
  static void Color_G(runtime::PreferenceStore& prefs, float value);
  static float Color_B(runtime::PreferenceStore& prefs);
  static void Color_B(runtime::PreferenceStore& prefs, float value);
  static float Color_A(runtime::PreferenceStore& prefs);
  static void Color_A(runtime::PreferenceStore& prefs, float value);

  // The chosen animation speed; a stored number outside the list counts as Normal, and while none
  // is stored the default speed holds.
  static Speed AnimationSpeed(runtime::PreferenceStore& prefs);
  // The speed while the player has chosen none: Normal, unless the desktop asks for less motion.
  static void DefaultAnimationSpeed(Speed speed) { _defaultSpeed = speed; }
  static void AnimationSpeed(runtime::PreferenceStore& prefs, Speed speed);
  // What a duration of the animations is multiplied by: 1 normal, 0.5 fast, 0 instant.
  static float AnimationTimeFactor(runtime::PreferenceStore& prefs);
  static bool SoundEffectsOn(runtime::PreferenceStore& prefs);
  static void SoundEffectsOn(runtime::PreferenceStore& prefs, bool on);

  // The chosen tint; all zeros while none was ever chosen. Read from the store until one is found,
  // then kept in memory.
  static runtime::Color Color(runtime::PreferenceStore& prefs);
  // Keeps c as it is in memory and stores its red, green and blue with alpha 1.
  static void Color(runtime::PreferenceStore& prefs, runtime::Color c);
  static runtime::Color ColorOrDefault(runtime::PreferenceStore& prefs, runtime::Color defaultColor);
  // Nearly the same colour: the squared distance of the four components below 1e-10.
  static bool SameColor(runtime::Color a, runtime::Color b);

  // Sets the volume of all sound output; run once at the start of the program.
  static void Initialize(runtime::PreferenceStore& prefs, runtime::World& world);
  // The volume sound plays at: the stored volume, or silence while effects are off. Every sound of
  // the game is an effect, so this is the whole output.
  static float EffectiveVolume(runtime::PreferenceStore& prefs);
  static void ApplyVolume(runtime::PreferenceStore& prefs, runtime::World& world);
  // A new run reads the tint from the store again.
  static void ForgetSavedColor();

  // Bound to the picture buttons; an index outside the list is ignored.
  void SelectImage(int32_t index);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  static void Changed(bool stored) { _unstored = _unstored || stored; }
  static void StoreChanges(runtime::PreferenceStore& prefs);
  runtime::PreferenceStore& _preferences;
  static inline runtime::Color _savedColor{0, 0, 0, 0};
  static inline Speed _defaultSpeed = Speed::Normal;
  // A choice is in the store's memory but not yet in its file.
  static inline bool _unstored = false;
};
