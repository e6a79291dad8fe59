/*
 * Shows one text in a panel on its own object; without a label, reading gives an empty string and
 * writing does nothing.
 */
#include "play/OkDialogControlller.h"

#include "util/DialogPanel.h"
#include "runtime/draw/Drawables.h"

std::string OkDialogControlller::Text() const { return textField ? textField->Text() : std::string(); }

void OkDialogControlller::SetText(std::string text) {
  if (textField) textField->SetText(std::move(text));
}

void OkDialogControlller::Show() { ShowPanel(Object()); }

void OkDialogControlller::Hide() {
  if (auto* scaler = Object().GetComponent<AnimatedScaler>()) scaler->Hide();
}
