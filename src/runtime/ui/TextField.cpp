/*
 * Edits a line of UTF-8 text while the field holds the input focus. Typed text and keys change
 * only text_, and Update copies it to the label together with the caret. Listeners hear of the
 * result when the focus is lost, not at each key.
 */
#include "runtime/ui/TextField.h"

#include <cmath>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"

namespace runtime {

// Counts the bytes that are not continuation bytes (10xxxxxx): the two bytes C3 A9 make one
// character.
size_t Utf8Count(std::string_view text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Continuation bytes come off until the lead byte has gone too, so no half character stays behind.
void Utf8PopBack(std::string& text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

void TextField::Awake() {
  Object().SetTouchable(true);
  // A label given through SetLabel before this point is kept with its own style.
  if (!label_) label_ = Object().GetComponent<TextLabel>();
  if (!label_) {
    label_ = &Object().AddComponent<TextLabel>();
    label_->color = theme::TEXT_DARK;
    label_->align = HAlign::Left;
    label_->wrap = false;
  }
}

void TextField::SetText(std::string text) {
  while (Utf8Count(text) > maxLength) Utf8PopBack(text);
  text_ = std::move(text);
}

bool TextField::Focused() const { return GetWorld().GetInput().Focus() == this; }

void TextField::OnTouch(const Touch&) { GetWorld().GetInput().SetFocus(this); }

void TextField::OnTextInput(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return;  // one line of printable text only
  // Input that would pass the limit is refused whole, not cut to fit.
  if (Utf8Count(text_) + Utf8Count(text) > maxLength) return;
  text_ += text;
}

void TextField::OnKey(Key key) {
  if (key == Key::Backspace) Utf8PopBack(text_);
  if (key == Key::Return) GetWorld().GetInput().SetFocus(nullptr);
}

void TextField::OnFocusLost() { EndEdit(); }

void TextField::EndEdit() {
  const auto listeners = onEndEdit;
  for (const auto& l : listeners)
    if (l) l(text_);
}

void TextField::Update() {
  if (!label_) return;
  const bool focused = Focused();
  // The caret has to blink even when nothing else asks for new frames.
  if (focused) GetWorld().RequestFrames();
  // The caret blinks on real time, so it keeps going while the game is paused.
  const bool caret = focused && std::fmod(GetWorld().Time().realTime, 1.0) < 0.55;
  if (text_.empty() && !focused) {
    label_->SetText(placeholder);
    label_->color.a = 0.5f;
  } else {
    label_->SetText(text_ + (caret ? "|" : ""));
    label_->color.a = 1.0f;
  }
}

}  // namespace runtime
