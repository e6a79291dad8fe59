/*
 * Copies the stored picture index and tint to the sprite. Update compares the settings with the
 * values applied last and calls Apply only on a difference, so no one has to notify this
 * component.
 */
#include "settings/BackgroundImageController.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "settings/GameSettingsController.h"

void BackgroundImageController::Awake() { Apply(); }

void BackgroundImageController::Update() {
  if (GameSettingsController::BackgroundImageIndex() != _currentIndex ||
      !GameSettingsController::SameColor(GameSettingsController::Color(), _color))
    Apply();
}

void BackgroundImageController::Apply() {
  // Remembered before the early return, so that a missing sprite or picture list does not make
  // Update call Apply again for the same settings.
  _currentIndex = GameSettingsController::BackgroundImageIndex();
  _color = GameSettingsController::Color();
  auto* sprite = Object().GetComponent<runtime::SpriteRenderer>();
  if (!sprite || !backgroundImages) return;
  sprite->color = GameSettingsController::ColorOrDefault(backgroundImages->defaultColor);
  // A list shortened by an update may no longer hold the stored index: keep the first picture then.
  const auto& images = backgroundImages->images;
  if (_currentIndex >= 0 && static_cast<size_t>(_currentIndex) < images.size()) {
    sprite->picture = images[static_cast<size_t>(_currentIndex)];
  } else if (!images.empty()) {
    sprite->picture = images.front();
  }
  // The sprite's fields are plain assignments, so the world is told of the change here.
  GetWorld().MarkChanged();
}
