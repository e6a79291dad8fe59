#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/Component.h"

namespace runtime {

class TextLabel;

// A one-line text field: a tap gives it the input focus, typed text is appended, Backspace takes
// the last character away, Return or a tap elsewhere ends the edit. It shows its text (or the
// placeholder) in a TextLabel on its object, with a blinking caret while focused.
class TextField : public Component {
 public:
  std::string placeholder;
  size_t maxLength = 24;  // in characters
  std::vector<std::function<void(const std::string&)>> onEndEdit;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  bool Focused() const;
  // The label that shows the text; by default one on the field's own object.
  void SetLabel(TextLabel* label) { label_ = label; }

  bool HandlesTouches() const override { return true; }
  void OnTouch(const Touch&) override;
  void OnTextInput(std::string_view text) override;
  void OnKey(Key key) override;
  void OnFocusLost() override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void EndEdit();
  TextLabel* label_ = nullptr;
  std::string text_;
};

// Characters (code points) in UTF-8 text.
size_t Utf8Count(std::string_view text);
// Drops the last code point.
void Utf8PopBack(std::string& text);

}  // namespace runtime
