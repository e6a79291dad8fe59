/*
 * Builds interface elements by creating an object in the world, placing and sizing it, and
 * attaching components with their starting values. Larger recipes rest on smaller ones: Button
 * writes its caption through Label, TextField starts from a Panel, and DialogButtons calls Button
 * once or twice. Most recipes hand back a reference to the new component or object, so the caller
 * can go on adjusting it. The one thing shared between calls is the constant list of table
 * pictures, which background objects point into.
 */
#include "app/Ui.h"

#include "runtime/Camera.h"
#include "runtime/ui/Theme.h"
#include "settings/BackgroundImageController.h"
#include "util/BackgroundScaler.h"

namespace ui {

using namespace runtime;

GameObject& OverlayRoot(World& w, const std::string& name) {
  GameObject& root = w.CreateObject(name);
  root.SetLayer(Layer::Overlay);
  return root;
}

GameObject& Panel(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float height, Color color,
                  float radius) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, height);
  o.SetTouchable(true);  // a panel keeps touches from what lies behind it
  auto& sprite = o.AddComponent<SpriteRenderer>();
  sprite.color = color;
  sprite.cornerRadius = radius;
  return o;
}

TextLabel& Label(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float height,
                 const std::string& text, float size, Color color) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, height);
  auto& label = o.AddComponent<TextLabel>();
  label.SetText(text);
  label.fontSize = size;
  label.color = color;
  return label;
}

std::string ButtonPicture(const std::string& colour) { return "Sprites/Buttons/@1x/" + colour + "_Normal"; }

runtime::Button& Button(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float height,
               const std::string& text, std::function<void()> onClick, const std::string& colour) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, height);
  o.SetTouchable(true);
  auto& sprite = o.AddComponent<SpriteRenderer>();
  // Must stay the same folder and prefix that ButtonPicture uses. A new colour needs pictures
  // ending in _Normal, _Hover and _Pressed.
  const std::string pictures = "Sprites/Buttons/@1x/" + colour;
  sprite.picture = ButtonPicture(colour);
  auto& button = o.AddComponent<runtime::Button>();
  // The pictures carry the states; no tint on top.
  button.normalColor = button.highlightedColor = button.pressedColor = {1, 1, 1, 1};
  // The one state that is not fully opaque. Its picture is the grey one whatever colour was asked
  // for.
  button.disabledColor = {1, 1, 1, 0.8f};
  button.highlightedPicture = pictures + "_Hover";
  button.pressedPicture = pictures + "_Pressed";
  button.disabledPicture = "Sprites/Buttons/@1x/grey_Normal";
  // An empty function is left out, so the list gets no entry that could not be called.
  if (onClick) button.onClick.push_back(std::move(onClick));
  // A little above the middle: the picture has its lip below. A caption under 58 units tall would
  // be under the body text's size on a 1280 x 720 window.
  TextLabel& caption = Label(w, name + "_label", &o, {0, height * 0.05f, -0.5f}, width - 20, height, text, height * 0.45f, theme::TEXT_DARK);
  // For a button 280 by 76 the caption is 260 wide, 3.8 above the middle and at size 34.2. It
  // stays on one line, so a long translation shrinks instead of wrapping.
  caption.bold = true;
  caption.wrap = false;
  caption.shrinkToFit = true;
  return button;
}

TextLabel& DialogTitle(World& w, const std::string& name, GameObject& panel, float y, const std::string& text, float height) {
  // The width comes from the panel's rect, so the panel must have its size first. A panel 600 wide
  // gives a title of 540, with 30 free on either side.
  TextLabel& title = Label(w, name, &panel, {0, y, -1}, panel.RectWidth() - 60, height, text, 28);
  title.bold = true;
  return title;
}

DialogButtonPair DialogButtons(World& w, GameObject* panel, Vec3 at, float apart, float width, float height,
                               const DialogAction& primary, const DialogAction* back) {
  DialogButtonPair pair;
  // With at.x 0 and apart 300, the primary button lands at 150 and the way back at -150. Without a
  // way back the shift is 0 and pair.back stays null, so callers must check it.
  const float half = back ? apart / 2 : 0;
  pair.primary = &Button(w, primary.name, panel, {at.x + half, at.y, at.z}, width, height, primary.text, primary.onClick, PRIMARY_COLOUR);
  pair.primary->isDefault = true;
  if (back) {
    pair.back = &Button(w, back->name, panel, {at.x - half, at.y, at.z}, width, height, back->text, back->onClick, SECONDARY_COLOUR);
    pair.back->isCancel = true;
  }
  return pair;
}

runtime::Slider& Slider(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float minValue,
                        float maxValue, float value, bool wholeNumbers) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, 12);
  auto& slider = o.AddComponent<runtime::Slider>();
  slider.minValue = minValue;
  slider.maxValue = maxValue;
  slider.wholeNumbers = wholeNumbers;
  // The value comes last, once the range and the whole-number rule are in place, and is set
  // without notifying, so building a slider does not count as a change.
  slider.SetValueWithoutNotify(value);
  return slider;
}

runtime::TextField& TextField(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float height,
                              const std::string& placeholder) {
  GameObject& o = Panel(w, name, parent, at, width, height, theme::FIELD, 10);
  // The text gets an object of its own, slightly in front of the panel and 12 units in from either
  // side. The panel's object carries both the background and the field itself.
  GameObject& text = w.CreateObject(name + "_text", &o);
  text.SetLocalPosition({0, 0, -0.5f});
  text.SetRect(width - 24, height);
  auto& label = text.AddComponent<TextLabel>();
  label.fontSize = height * 0.5f;
  label.color = theme::TEXT_DARK;
  label.align = HAlign::Left;
  label.wrap = false;
  auto& field = o.AddComponent<runtime::TextField>();
  field.placeholder = placeholder;
  field.SetLabel(&label);
  return field;
}

SpriteRenderer& Image(World& w, const std::string& name, GameObject* parent, Vec3 at, float width, float height,
                      const std::string& picture) {
  GameObject& o = w.CreateObject(name, parent);
  o.SetLocalPosition(at);
  o.SetRect(width, height);
  auto& sprite = o.AddComponent<SpriteRenderer>();
  sprite.picture = picture;
  return sprite;
}

const BackgroundImages& TableBackgrounds() {
  // Built on the first call and kept until the program ends, which lets TableBackground store its
  // address.
  static const BackgroundImages images{
      {1, 1, 1, 1},
      {"Backgrounds/felt_green", "Backgrounds/felt_blue", "Backgrounds/felt_red", "Backgrounds/wood", "Backgrounds/slate"}};
  return images;
}

GameObject& TableBackground(World& w, runtime::PreferenceStore& preferences) {
  GameObject& back = w.CreateObject("background");
  back.SetLocalPosition({0, 0, 50});
  back.SetRect(1, 1);
  back.AddComponent<SpriteRenderer>();
  back.AddComponent<BackgroundImageController>(preferences).backgroundImages = &TableBackgrounds();
  back.AddComponent<xol::core::BackgroundScaler>();
  return back;
}

GameObject& PlainCamera(World& w) {
  GameObject& camera = w.CreateObject("mainCamera");
  // Depth 0 lies between the camera here and the table picture at 50.
  camera.SetLocalPosition({0, 0, -10});
  camera.AddComponent<Camera>().orthographicSize = 5;
  return camera;
}

}  // namespace ui
