#pragma once

#include <functional>
#include <string>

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
runtime::GameObject& TableBackground(runtime::World& w);
// A camera for screens that are all interface: it shows the table background.
runtime::GameObject& PlainCamera(runtime::World& w);

}  // namespace ui
