#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace runtime {

class SpriteRenderer;

// A button on its object's rectangle. It tints (or swaps the picture of) the SpriteRenderer of its
// object by state: normal, highlighted (the pointer over it), pressed, disabled. A tap runs onClick.
class Button : public Component {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  // The action a dialog's Return takes (its primary button), and the one its back key takes.
  bool isDefault = false;
  bool isCancel = false;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};
  // Pictures by state; empty keeps the normal picture.
  std::string highlightedPicture;
  std::string pressedPicture;
  std::string disabledPicture;
  std::vector<std::function<void()>> onClick;

  State CurrentState() const;
  void Click();

  bool HandlesTouches() const override { return interactable; }
  void OnTouchDown(const Touch&) override { pressed_ = true; }
  void OnTouchUp(const Touch&) override { pressed_ = false; }
  void OnTouch(const Touch&) override { Click(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  SpriteRenderer* graphic_ = nullptr;
  std::string normalPicture_;
  bool pressed_ = false;
};

}  // namespace runtime
