/*
 * Opens a store page only when the package yields one; an empty package deactivates the object on
 * creation.
 */
#include "extras/LinkedAppButton.h"

#include "extras/StoreLinks.h"
#include "runtime/GameObject.h"
#include "runtime/World.h"

void LinkedAppButton::Awake() {
  if (androidPackage.empty()) Object().SetActive(false);
}

void LinkedAppButton::OpenLink() {
  if (const auto page = AndroidStorePage(androidPackage)) GetWorld().GetPlatform().OpenURL(*page);
}
