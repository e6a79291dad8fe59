#pragma once

#include <functional>
#include <string>

#include "runtime/PreferenceStore.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/TextField.h"
#include "settings/BackgroundImages.h"

// Recipes for the interface elements the screens are made of. Positions and sizes are overlay
// units (the 1280 x 720 reference layout, scaled to the window) unless the parent is a world object.
namespace ui {

runtime::GameObject& Panel(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                           float width, float height, runtime::Color color, float radius = 18);
runtime::TextLabel& Label(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                          float width, float height, const std::string& text, float size,
                          runtime::Color color = {0.98f, 0.97f, 0.93f, 1});
// The picture of a button of that colour at rest.
std::string ButtonPicture(const std::string& colour);
runtime::Button& Button(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                        float width, float height, const std::string& text, std::function<void()> onClick,
                        const std::string& colour = "gold");
// A dialog's pair of buttons, in the one order every dialog uses: the way back on the left, the
// primary action on the right in green, its default for Return (the way back answers the back key).
// at: the middle between the two; apart: from one middle to the other. Without a way back the
// primary button stands alone in the middle.
struct DialogAction {
  std::string name;
  std::string text;
  std::function<void()> onClick;
};
struct DialogButtonPair {
  runtime::Button* back = nullptr;
  runtime::Button* primary = nullptr;
};
DialogButtonPair DialogButtons(runtime::World& w, runtime::GameObject* panel, runtime::Vec3 at, float apart, float width,
                               float height, const DialogAction& primary, const DialogAction* back);
// A dialog's heading, bold, across the panel but clear of its rounded edge.
runtime::TextLabel& DialogTitle(runtime::World& w, const std::string& name, runtime::GameObject& panel, float y,
                                const std::string& text, float height = 50);
inline constexpr const char* PRIMARY_COLOUR = "green";
inline constexpr const char* SECONDARY_COLOUR = "gold";

runtime::Slider& Slider(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                        float width, float minValue, float maxValue, float value, bool wholeNumbers);
runtime::TextField& TextField(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                              float width, float height, const std::string& placeholder);
runtime::SpriteRenderer& Image(runtime::World& w, const std::string& name, runtime::GameObject* parent, runtime::Vec3 at,
                               float width, float height, const std::string& picture);
// A root object for a screen's interface, on the overlay.
runtime::GameObject& OverlayRoot(runtime::World& w, const std::string& name);

// The table pictures the player can choose, with the default tint (none).
const BackgroundImages& TableBackgrounds();
// The chosen table picture behind a screen, filling the main camera's view and following the
// settings as they change. Made at depth 50 in the world.
runtime::GameObject& TableBackground(runtime::World& w, runtime::PreferenceStore& preferences);
// A camera for screens that are all interface: it shows the table background.
runtime::GameObject& PlainCamera(runtime::World& w);

}  // namespace ui
