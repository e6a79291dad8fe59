#pragma once

#include <array>
#include <memory>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Input.h"

namespace runtime {
class GameObject;
}

// Keyboard use of a screen's controls: Tab, Down and Right move the focus to the next control that
// a touch could reach now (buttons, sliders, text fields, a colour picker's area and hue strip, in
// reading order), Shift+Tab, Up and Left to the one before; Return or Space presses the focused
// control, Left and Right move a focused slider or hue strip, and all four arrows move within a
// focused colour area (Tab leaves it). A ring round the focused control shows where the focus is
// while the keyboard is in use; a touch or click puts it away. While a dialog is up only its
// controls take the focus, a newly opened one focuses its default button, Return or Space with
// nothing focused presses that button, and the back key presses its cancel button if it has one:
// it never reaches the screen behind.
// Made first on a screen, so that a key it uses reaches no later component.
class KeyboardFocus : public runtime::Component {
 public:
  // Density-independent pixels, so the ring reads alike on a desktop and a dense phone.
  static constexpr float RING_WIDTH_DP = 2.5f, RING_GAP_DP = 2.5f;

  // The controls the focus can go to now, in order.
  std::vector<runtime::GameObject*> Reachable() const;
  runtime::GameObject* Focused() const;
  void SetFocus(runtime::GameObject* control);
  // The ring is drawn (the keyboard was used since the last touch).
  bool RingShown() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Press(runtime::GameObject& control);
  void Move(int step);
  bool HandleKey(runtime::Key key);
  void FollowDialogs();
  void PlaceRing();
  runtime::GameObject* TopDialog() const;

  std::weak_ptr<runtime::GameObject> focus_;
  std::weak_ptr<runtime::GameObject> beforeDialog_;
  std::weak_ptr<runtime::GameObject> dialog_;
  std::weak_ptr<runtime::GameObject> ring_;
  std::array<runtime::GameObject*, 4> bars_{};
  bool keyboard_ = false;
};

// The screen's keyboard focus, made before anything else of the screen.
KeyboardFocus& AddKeyboardFocus(runtime::World& world);
