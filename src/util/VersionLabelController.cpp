/*
 * Writes the application and runtime versions into a text label once, at start; an object without
 * such a label is left alone.
 */
#include "util/VersionLabelController.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

namespace xol::core {

std::string RuntimeVersion() { return "runtime 1.0"; }

void VersionLabelController::Start() {
  if (auto* label = Object().GetComponent<runtime::TextLabel>())
    label->SetText(GetWorld().GetPlatform().applicationVersion + " [" + RuntimeVersion() + "]");
}

}  // namespace xol::core
