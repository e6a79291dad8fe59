/*
 * Turns one label into a strip of ten and rolls it down through the wheel's window to a new digit.
 * Awake finds the label and stacks nine copies above it; Update starts a roll when targetValue
 * differs from the current digit. The animating flag holds Update back during a roll, so a target
 * set meanwhile is taken up after it completes. CopyTextObject also makes the counter's flying
 * text.
 */
#include "stats/counter/DigitAnimator.h"

#include <algorithm>
#include <climits>

#include "runtime/GameObject.h"
#include "runtime/World.h"
#include "runtime/draw/Drawables.h"

using runtime::GameObject;
using runtime::TextLabel;
using runtime::Vec3;

TextLabel& CopyTextObject(const TextLabel& original, std::string name, GameObject* parent) {
  const GameObject& from = original.Object();
  GameObject& copy = from.GetWorld().CreateObject(std::move(name), parent);
  if (!parent) copy.SetLayer(from.GetLayer());
  copy.SetLocalPosition(from.LocalPosition());
  copy.SetLocalScale(from.LocalScale());
  copy.SetLocalRotation(from.LocalRotation());
  copy.SetAlpha(from.Alpha());
  if (from.HasRect()) copy.SetRect(from.RectWidth(), from.RectHeight(), from.Pivot());
  auto& label = copy.AddComponent<TextLabel>();
  label.color = original.color;
  label.clipTo = original.clipTo;
  label.fontSize = original.fontSize;
  label.align = original.align;
  label.verticalAlign = original.verticalAlign;
  label.wrap = original.wrap;
  label.bold = original.bold;
  label.clip = original.clip;
  label.scrollOffset = original.scrollOffset;
  label.shrinkToFit = original.shrinkToFit;
  label.SetText(original.Text());
  label.SetEnabled(original.Enabled());
  return label;
}

void DigitAnimator::Awake() {
  TextLabel* first = nullptr;
  for (const GameObject* child : Object().Children())
    if ((first = child->GetComponentInChildren<TextLabel>(true))) break;
  // With no label the first element stays null, which makes Update and Animate do nothing.
  if (!first) return;
  first->Object().SetName("Digit-0");
  first->SetText("0");
  _elements[0] = first;
  _currentValue = targetValue;

  const GameObject& zero = first->Object();
  // Positions are in the wheel's space, so the label's own scale counts: a height of 40 at scale
  // 0.5 gives steps of 20.
  labelHeight_ = zero.RectHeight() * zero.LocalScale().y;
  const Vec3 base = zero.LocalPosition();
  for (int i = 1; i < 10; ++i) {
    TextLabel& copy = CopyTextObject(*first, "digit-" + std::to_string(i), &Object());
    copy.Object().SetLocalPosition({base.x, static_cast<float>(i) * labelHeight_, base.z});
    _elements[static_cast<size_t>(i)] = &copy;
  }
}

void DigitAnimator::Update() {
  if (animating || !_elements[0]) return;
  // A wheel has one digit: the sign is dropped and anything larger shows as 9.
  if (targetValue < 0) targetValue = targetValue == INT_MIN ? INT_MAX : -targetValue;
  targetValue = std::min(targetValue, 9);
  if (targetValue != _currentValue) {
    animating = true;
    Animate(_currentValue, targetValue);
  }
}

void DigitAnimator::Animate(int from, int to) {
  if (!_elements[0]) return;
  if (roll_) roll_->Kill();
  // Steps forward: 2 to 7 takes 5, and 7 to 2 takes 2 - 7 + 10 = 5, passing 9 and 0.
  const int distance = to - from + (to < from ? 10 : 0);
  auto sequence = runtime::NewSequence(GetWorld());
  for (int i = 0; i < 10; ++i) {
    TextLabel& element = *_elements[static_cast<size_t>(i)];
    GameObject& object = element.Object();
    // Rolling from 7, the elements read 7, 8, 9, 0, 1, 2 and so on. The second + 10 keeps the
    // digit non-negative for a negative from.
    element.SetText(std::to_string(((from + i) % 10 + 10) % 10));
    const Vec3 p = object.LocalPosition();
    // The strip goes back to its start as it is relabelled, so after a finished roll the window
    // still shows the same digit, now on element 0.
    object.SetLocalPosition({p.x, static_cast<float>(i) * labelHeight_, p.z});
    // Elements above the target digit never reach the window and stay put. For 5 steps, element 0
    // ends five heights below and element 5 at 0, in the window.
    if (i <= distance) {
      const Vec3 end{p.x, -static_cast<float>(distance - i) * labelHeight_, p.z};
      sequence->Insert(0, runtime::MoveLocalTo(object, end, animationDuration));
    }
  }
  sequence->SetLink(Object());
  sequence->OnComplete([this, to] {
    animating = false;
    // Updated only on completion, so the next comparison in Update starts from the digit the roll
    // ended on.
    _currentValue = to;
  });
  roll_ = sequence;
}
