#pragma once

#include <cstdint>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "settings/BackgroundImages.h"

namespace runtime {
class PreferenceStore;
class SpriteRenderer;
}

// Shows the chosen table picture with the chosen tint on its object's sprite, and follows changes
// of the settings within a frame.
class BackgroundImageController : public runtime::Component {
 public:
  explicit BackgroundImageController(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  const BackgroundImages* backgroundImages = nullptr;

  // The picture shown for a stored index: a list shortened by an update may no longer hold it,
  // and then the first picture is shown.
  static std::string PictureFor(const BackgroundImages& images, int32_t index);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Apply();

  runtime::PreferenceStore& _preferences;
  int32_t _currentIndex = 0;
  runtime::Color _color{0, 0, 0, 0};
};
