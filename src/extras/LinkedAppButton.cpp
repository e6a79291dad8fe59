/*
 * Switches off a promotion button that has no package and opens the store page of one that has.
 * The configured package is shared and copied at construction, so it must be set before the
 * buttons are made.
 */
#include "extras/LinkedAppButton.h"

#include "extras/StoreLinks.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

std::string LinkedAppButton::ConfiguredOtherGamePackage() { return _configuredOtherGamePackage; }

void LinkedAppButton::SetConfiguredOtherGamePackage(std::string package) { _configuredOtherGamePackage = std::move(package); }

void LinkedAppButton::Awake() {
  if (androidPackage.empty()) Object().SetActive(false);
}

void LinkedAppButton::OpenLink() {
  if (const auto page = AndroidStorePage(androidPackage)) GetWorld().GetPlatform().OpenURL(*page);
}
