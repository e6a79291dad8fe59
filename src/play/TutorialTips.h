#pragma once

#include <array>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace runtime {
class GameObject;
class TextLabel;
}  // namespace runtime
class OkDialogControlller;

// Set once the first game's tips were shown.
inline constexpr const char* TUTORIAL_TIPS_KEY = "tutorial_tips_shown";

// A lit frame round the table area a tip talks about, and the shade round it: the tips' own dim
// takes the touches but draws nothing, so the spot the tip speaks of stays bright. Both lie on the
// overlay just behind the tips' panel.
class TipHighlight : public runtime::Component {
 public:
  static constexpr float PAD = 10, BAR = 5, PULSE_SECONDS = 1.2f, SHADE = 0.5f;
  runtime::GameObject* frame = nullptr;  // the fill and four bars
  runtime::GameObject* shade = nullptr;  // four dark rectangles round the frame
  runtime::GameObject* panel = nullptr;  // the tips' panel, for the depth and whether it is up
  std::vector<runtime::GameObject*> targets;
  // The frame breathes to catch the eye; without motion it stands lit.
  bool pulses = true;

 protected:
  void Update() override;
};

// The rules in five short tips, shown one after the other the first time a game is played. Each
// lights the piles it talks about; Skip ends them at once.
class TutorialTips : public runtime::Component {
 public:
  static constexpr int COUNT = 5;
  OkDialogControlller* dialog = nullptr;
  runtime::TextLabel* nextCaption = nullptr;
  TipHighlight* highlight = nullptr;
  // The table areas each tip talks about, tip 1 first.
  std::array<std::vector<runtime::GameObject*>, COUNT> targets;

  void Begin();
  void Next();
  void Skip();
  // The tip shown, 1 to COUNT; 0 before the first, COUNT + 1 once they are over.
  int Current() const;

 protected:
  void Start() override;

 private:
  runtime::Routine AfterTheDeal();
  void Show();
  void Close();
  bool pending_ = false;
  int index_ = 0;
};

// The tips' panel lies over the top of the table, above the middle piles, and is laid out anew
// when the window turns: wide and low on a landscape window, narrower and taller upright.
class TipsPlace : public runtime::Component {
 public:
  runtime::TextLabel* text = nullptr;
  runtime::TextLabel* title = nullptr;
  runtime::GameObject* next = nullptr;
  runtime::GameObject* skip = nullptr;

 protected:
  void Update() override;

 private:
  bool placed_ = false;
  bool upright_ = false;
};
