#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Component.h"

namespace runtime {
class GameObject;
}

// Dims the whole window behind its dialog panel while the panel is up, and takes every touch that
// lands outside the panel, so nothing behind a dialog can be pressed. The dim is an overlay object
// of its own, kept just behind the panel: a child would shrink with the panel's grow-in.
class DialogDim : public runtime::Component {
 public:
  // Opacity of the dim once the panel is fully open; it follows the panel's scale on the way.
  float alpha = 0.55f;
  // The back key goes on to the screen behind while this dialog is up (a guide over the table),
  // instead of staying with the dialog.
  bool passesBackKey = false;

  // Raises the dim at once, before the panel's grow-in has moved it (a touch in that frame is
  // already kept from what lies behind).
  void Raise();
  bool Up() const;
  // Some dialog's dim is up: what lies behind it takes no input, keys included.
  static bool AnyUp() { return _up > 0; }
  runtime::GameObject* Layer() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Follow();
  // Weak: at the end of a screen the dim may go before its panel.
  std::weak_ptr<runtime::GameObject> dim_;
  void Count(bool up);
  int64_t raisedFrame_ = -1;
  bool counted_ = false;
  static inline int _up = 0;
};
