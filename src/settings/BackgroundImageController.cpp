/*
 * Keeps its object's sprite in step with the background chosen in the preferences: Update compares
 * them with what Apply last stored, and applies again on a difference.
 */
#include "settings/BackgroundImageController.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "settings/GameSettingsController.h"

void BackgroundImageController::Awake() { Apply(); }

void BackgroundImageController::Update() {
  if (GameSettingsController::BackgroundImageIndex(_preferences) != _currentIndex ||
      !GameSettingsController::SameColor(GameSettingsController::Color(_preferences), _color))
    Apply();
}

void BackgroundImageController::Apply() {
  // Stored before the early return below, so a missing sprite or image set does not make every
  // update apply again.
  _currentIndex = GameSettingsController::BackgroundImageIndex(_preferences);
  _color = GameSettingsController::Color(_preferences);
  auto* sprite = Object().GetComponent<runtime::SpriteRenderer>();
  if (!sprite || !backgroundImages) return;
  sprite->color = GameSettingsController::ColorOrDefault(_preferences, backgroundImages->defaultColor);
  if (!backgroundImages->images.empty()) sprite->picture = PictureFor(*backgroundImages, _currentIndex);
  GetWorld().MarkChanged();
}

// An index outside the list falls back to the first picture: with three pictures, both 3 and -1
// give the first.
std::string BackgroundImageController::PictureFor(const BackgroundImages& images, int32_t index) {
  const auto& list = images.images;
  if (index >= 0 && static_cast<size_t>(index) < list.size()) return list[static_cast<size_t>(index)];
  return list.empty() ? std::string() : list.front();
}
