/*
 * Builds two picture paths from the object's name up to its last underscore and hands them to the
 * button, if there is one.
 */
#include "util/SetButton.h"

#include <string>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/ui/Button.h"

namespace xol::core {

namespace {
constexpr const char* FOLDER = "Sprites/Buttons/@1x/";

// Every part of the name but the last, each followed by "_".
std::string PrefixOf(const std::string& name) {
  const size_t last = name.rfind('_');
  // The underscore is kept; a name without one, such as "play", gives an empty prefix and the path
  // "Sprites/Buttons/@1x/Hover".
  return last == std::string::npos ? std::string() : name.substr(0, last + 1);
}
}  // namespace

void SetButton::Start() {
  const std::string prefix = PrefixOf(Object().Name());
  const std::string hover = FOLDER + prefix + "Hover";
  const std::string pressed = FOLDER + prefix + "Pressed";
  if (auto* button = Object().GetComponent<runtime::Button>()) {
    button->highlightedPicture = hover;
    button->pressedPicture = pressed;
    button->disabledPicture.clear();
  }
  runtime::Log::Info(hover);
}

}  // namespace xol::core
