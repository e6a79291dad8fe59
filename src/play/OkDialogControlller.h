#pragma once

#include <string>

#include "runtime/Component.h"

namespace runtime {
class TextLabel;
}

// A dialog with one text. Its panel carries an AnimatedScaler and a SoundSource.
class OkDialogControlller : public runtime::Component {
 public:
  runtime::TextLabel* textField = nullptr;

  std::string Text() const;
  void SetText(std::string text);

  void Show();
  void Hide();
};
