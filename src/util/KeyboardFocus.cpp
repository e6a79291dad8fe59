#include "util/KeyboardFocus.h"

#include <algorithm>
#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/ColorPicker.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/TextField.h"
#include "runtime/ui/Theme.h"
#include "util/DialogDim.h"

using namespace runtime;

namespace {
constexpr Color RING_COLOUR{1, 1, 1, 1};
// In front of the focused control, whatever lies round it.
constexpr float RING_IN_FRONT = 0.2f;
// Steps a focused slider takes across its range.
constexpr float SLIDER_STEPS = 20;

// The colour picker whose area or hue strip this is.
ColorPicker* PickerOf(const GameObject& o) {
  ColorPicker* picker = o.Parent() ? o.Parent()->GetComponent<ColorPicker>() : nullptr;
  return picker && (&o == picker->AreaPart() || &o == picker->HuePart()) ? picker : nullptr;
}

bool IsControl(const GameObject& o) {
  if (const auto* picker = PickerOf(o)) return picker->IsActiveAndEnabled();
  if (const auto* button = o.GetComponent<Button>()) return button->interactable && button->IsActiveAndEnabled();
  if (const auto* slider = o.GetComponent<Slider>()) return slider->IsActiveAndEnabled();
  if (const auto* field = o.GetComponent<TextField>()) return field->IsActiveAndEnabled();
  return false;
}

bool Within(const GameObject* o, const GameObject& ancestor) {
  for (; o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}

struct Placed {
  GameObject* control;
  Rect box;  // window pixels, y down
};

Rect WindowBox(const World& w, const GameObject& o) {
  const auto corners = o.WorldCorners();
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const Vec3& c : corners) {
    const Vec2 p = w.LayerToWindow(c, o.GetLayer());
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

// A control a touch would reach: drawn with a size, and the topmost touchable thing at its middle.
bool Reachable(World& w, const GameObject& o, Rect& box) {
  if (!o.HasRect() || !o.ActiveInHierarchy() || o.IsDestroyed()) return false;
  box = WindowBox(w, o);
  if (box.width < 1 || box.height < 1) return false;
  const Vec2 window = w.WindowSize();
  const Vec2 middle{box.x + box.width / 2, box.y + box.height / 2};
  if (middle.x < 0 || middle.y < 0 || middle.x > window.x || middle.y > window.y) return false;
  // A picker's parts take no touches of their own: the picker does, for them.
  const GameObject* toucher = PickerOf(o) ? o.Parent() : &o;
  return Within(w.HitTest({middle.x, window.y - middle.y}), *toucher);
}

Button* ButtonOf(GameObject* o) { return o ? o->GetComponent<Button>() : nullptr; }
}  // namespace

KeyboardFocus& AddKeyboardFocus(World& world) {
  return world.CreateObject("keyboardFocus").AddComponent<KeyboardFocus>();
}

void KeyboardFocus::Awake() {
  World& w = GetWorld();
  GameObject& ring = w.CreateObject("focusRing");
  ring.SetLayer(Layer::Overlay);
  for (size_t i = 0; i < bars_.size(); ++i) {
    GameObject& bar = w.CreateObject("focusRing" + std::to_string(i), &ring);
    bar.SetRect(1, 1);
    auto& sprite = bar.AddComponent<SpriteRenderer>();
    sprite.color = RING_COLOUR;
    bars_[i] = &bar;
  }
  ring.SetActive(false);
  ring_ = ring.weak_from_this();
}

void KeyboardFocus::OnDestroy() {
  if (auto ring = ring_.lock(); ring && !ring->IsDestroyed()) GetWorld().Destroy(*ring);
}

std::vector<GameObject*> KeyboardFocus::Reachable() const {
  World& w = GetWorld();
  std::vector<Placed> found;
  for (const auto& holder : w.Objects()) {
    GameObject& o = *holder;
    if (o.IsDestroyed() || !IsControl(o)) continue;
    Rect box;
    if (::Reachable(w, o, box)) found.push_back({&o, box});
  }
  // Reading order: rows from the top, each from the left; controls whose middles lie within half
  // a control's height of each other share a row.
  std::sort(found.begin(), found.end(), [](const Placed& a, const Placed& b) {
    return a.box.y + a.box.height / 2 < b.box.y + b.box.height / 2;
  });
  std::vector<std::vector<Placed>> rows;
  for (const Placed& p : found) {
    const float middle = p.box.y + p.box.height / 2;
    if (!rows.empty()) {
      const Placed& first = rows.back().front();
      const float rowMiddle = first.box.y + first.box.height / 2;
      if (middle - rowMiddle < std::min(first.box.height, p.box.height) / 2) {
        rows.back().push_back(p);
        continue;
      }
    }
    rows.push_back({p});
  }
  std::vector<GameObject*> order;
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](const Placed& a, const Placed& b) { return a.box.x < b.box.x; });
    for (const Placed& p : row) order.push_back(p.control);
  }
  return order;
}

GameObject* KeyboardFocus::Focused() const {
  auto focus = focus_.lock();
  return focus && !focus->IsDestroyed() ? focus.get() : nullptr;
}

void KeyboardFocus::SetFocus(GameObject* control) {
  focus_ = control ? control->weak_from_this() : std::weak_ptr<GameObject>();
  // A text field is edited while it has the focus; leaving it ends the edit.
  Input& input = GetWorld().GetInput();
  auto* field = control ? control->GetComponent<TextField>() : nullptr;
  if (field)
    input.SetFocus(field);
  else if (dynamic_cast<TextField*>(input.Focus()))
    input.SetFocus(nullptr);
  PlaceRing();
}

bool KeyboardFocus::RingShown() const {
  auto ring = ring_.lock();
  return ring && ring->ActiveSelf();
}

GameObject* KeyboardFocus::TopDialog() const {
  if (!DialogDim::AnyUp()) return nullptr;
  GameObject* top = nullptr;
  for (const auto& holder : GetWorld().Objects()) {
    GameObject& o = *holder;
    if (o.IsDestroyed()) continue;
    const auto* dim = o.GetComponent<DialogDim>();
    if (!dim || !dim->Up()) continue;
    if (!top || o.Position().z < top->Position().z) top = &o;
  }
  return top;
}

void KeyboardFocus::Press(GameObject& control) {
  if (auto* field = control.GetComponent<TextField>()) {
    GetWorld().GetInput().SetFocus(field);
    return;
  }
  if (auto* button = control.GetComponent<Button>()) button->Click();
}

void KeyboardFocus::Move(int step) {
  const std::vector<GameObject*> controls = Reachable();
  if (controls.empty()) return SetFocus(nullptr);
  GameObject* current = Focused();
  const auto at = std::find(controls.begin(), controls.end(), current);
  if (at == controls.end()) {
    // Into the controls: at the default button if one is shown, else at the first (or last).
    for (GameObject* c : controls)
      if (const Button* b = ButtonOf(c); b && b->isDefault) return SetFocus(c);
    return SetFocus(step > 0 ? controls.front() : controls.back());
  }
  const auto count = static_cast<long>(controls.size());
  const long index = ((at - controls.begin()) + step + count) % count;
  SetFocus(controls[static_cast<size_t>(index)]);
}

bool KeyboardFocus::HandleKey(Key key) {
  Input& input = GetWorld().GetInput();
  GameObject* focused = Focused();
  // A text field being edited keeps the keys it types with; Tab and the arrows still leave it.
  const bool editing = dynamic_cast<TextField*>(input.Focus()) != nullptr;
  switch (key) {
    case Key::Tab:
    case Key::BackTab:
      keyboard_ = true;
      Move(key == Key::Tab ? 1 : -1);
      return true;
    case Key::Down:
    case Key::Up: {
      keyboard_ = true;
      const int step = key == Key::Up ? 1 : -1;
      // A focused colour area is two-dimensional: Up and Down move in it, Tab leaves it.
      ColorPicker* picker = focused ? PickerOf(*focused) : nullptr;
      if (picker && focused == picker->AreaPart()) {
        picker->StepArea(0, step);
        return true;
      }
      Move(-step);
      return true;
    }
    case Key::Left:
    case Key::Right: {
      const int step = key == Key::Right ? 1 : -1;
      keyboard_ = true;
      if (auto* slider = focused ? focused->GetComponent<Slider>() : nullptr) {
        const float range = slider->maxValue - slider->minValue;
        const float by = slider->wholeNumbers ? 1.0f : range / SLIDER_STEPS;
        slider->SetValue(slider->Value() + static_cast<float>(step) * by);
        return true;
      }
      if (ColorPicker* picker = focused ? PickerOf(*focused) : nullptr) {
        if (focused == picker->HuePart())
          picker->StepHue(step);
        else
          picker->StepArea(step, 0);
        return true;
      }
      Move(step);
      return true;
    }
    case Key::Return:
    case Key::Space: {
      if (editing) return false;
      if (focused) {
        keyboard_ = true;
        Press(*focused);
        return true;
      }
      // A dialog answers Return with its default button, as it answers Escape with its cancel.
      if (!TopDialog()) return false;
      for (GameObject* c : Reachable())
        if (Button* b = ButtonOf(c); b && b->isDefault) {
          keyboard_ = true;
          b->Click();
          return true;
        }
      return false;
    }
    case Key::Escape: {
      GameObject* dialog = TopDialog();
      if (!dialog || dialog->GetComponent<DialogDim>()->passesBackKey) return false;
      for (GameObject* c : Reachable())
        if (Button* b = ButtonOf(c); b && b->isCancel) {
          b->Click();
          return true;
        }
      // A dialog without a way back (the consent notice) stays; the screen behind never hears it.
      return true;
    }
    default:
      // Another key plays the table or types: the focus steps aside.
      if (!editing && focused) SetFocus(nullptr);
      return false;
  }
}

void KeyboardFocus::FollowDialogs() {
  GameObject* dialog = TopDialog();
  auto previous = dialog_.lock();
  if (dialog == previous.get()) return;
  dialog_ = dialog ? dialog->weak_from_this() : std::weak_ptr<GameObject>();
  if (!keyboard_) return;
  if (dialog) {
    if (!previous) beforeDialog_ = focus_;
    // A dialog that opens takes the focus to its default button.
    GameObject* chosen = nullptr;
    for (GameObject* c : Reachable())
      if (Within(c, *dialog) && (!chosen || (ButtonOf(c) && ButtonOf(c)->isDefault))) chosen = c;
    SetFocus(chosen);
  } else {
    // Back where the player was before the dialog, if that can still be reached.
    auto back = beforeDialog_.lock();
    const std::vector<GameObject*> controls = Reachable();
    SetFocus(back && std::find(controls.begin(), controls.end(), back.get()) != controls.end() ? back.get() : nullptr);
  }
}

void KeyboardFocus::Update() {
  Input& input = GetWorld().GetInput();
  if (input.PointerPressed() && keyboard_) {
    // A touch or a click: the pointer is in use, the ring goes.
    keyboard_ = false;
    focus_.reset();
  }
  const std::vector<Key> keys = input.KeysDown();
  for (Key key : keys)
    if (HandleKey(key)) input.ConsumeKeyDown(key);
  FollowDialogs();
  if (GameObject* focused = Focused()) {
    Rect box;
    if (!::Reachable(GetWorld(), *focused, box)) focus_.reset();
  }
  PlaceRing();
}

void KeyboardFocus::PlaceRing() {
  auto ring = ring_.lock();
  if (!ring || ring->IsDestroyed()) return;
  GameObject* focused = Focused();
  const bool shown = keyboard_ && focused;
  if (ring->ActiveSelf() != shown) ring->SetActive(shown);
  if (!shown) return;
  World& w = GetWorld();
  const Rect box = WindowBox(w, *focused);
  const float unit = w.OverlayScale();
  const Vec2 window = w.WindowSize();
  // The ring's sides, in overlay units from the bottom left.
  const float dp = theme::PixelsPerDp(window);
  const float gap = std::max(3.0f, RING_GAP_DP * dp) / unit, width = std::max(3.0f, RING_WIDTH_DP * dp) / unit;
  const float left = box.x / unit - gap, right = (box.x + box.width) / unit + gap;
  const float bottom = (window.y - box.y - box.height) / unit - gap, top = (window.y - box.y) / unit + gap;
  const float z = focused->Position().z - RING_IN_FRONT;
  const float across = right - left + 2 * width, up = top - bottom;
  const std::array<Rect, 4> sides{{
      {left - width, top, across, width},         // top
      {left - width, bottom - width, across, width},  // bottom
      {left - width, bottom, width, up},          // left
      {right, bottom, width, up},                 // right
  }};
  for (size_t i = 0; i < bars_.size(); ++i) {
    const Rect& s = sides[i];
    bars_[i]->SetPosition({s.x + s.width / 2, s.y + s.height / 2, z});
    bars_[i]->SetRect(s.width, s.height);
  }
}
