#include "play/TableHint.h"

#include <algorithm>

#include "i18n/TextTable.h"
#include "runtime/GameObject.h"
#include "runtime/PreferenceStore.h"
#include "runtime/Tween.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Theme.h"

using namespace runtime;

void TableHint::TurnChanged(bool onTurn) {
  announcing_.Stop();
  onTurn_ = onTurn;
  if (!onTurn) {
    // The player's turn ends only by laying a hand card on a help pile.
    if (playerHadTurn_ && !HintDone()) preferences->SetInt(HELP_PILE_HINT_KEY, 1);
    label->SetText("");
    return;
  }
  playerHadTurn_ = true;
  announcing_ = StartRoutine("announceTurn", Announce());
}

Routine TableHint::Announce() {
  label->SetText(I18n::GetI18nString("your_turn"));
  label->color = theme::ACCENT;
  GameObject& o = label->Object();
  if (growSeconds > 0) {
    o.SetLocalScale({0.6f, 0.6f, 1});
    ScaleTo(o, {1, 1, 1}, growSeconds);
  } else {
    o.SetLocalScale({1, 1, 1});
  }
  co_await WaitSeconds(ANNOUNCE_SECONDS);
  ShowTurnLine();
}

void TableHint::ShowTurnLine() {
  label->color = theme::TEXT;
  label->Object().SetLocalScale({1, 1, 1});
  if (!onTurn_) return label->SetText("");
  label->SetText(I18n::GetI18nString(HintDone() ? "your_turn" : "help_pile_hint"));
}

void TableHint::Refused(const std::string& why) {
  announcing_.Stop();
  announcing_ = StartRoutine("showRefusal", ShowRefusal(why));
}

Routine TableHint::ShowRefusal(std::string why) {
  label->SetText(why);
  label->color = theme::ACCENT;
  co_await WaitSeconds(REFUSAL_SECONDS);
  ShowTurnLine();
}

namespace {
struct Span {
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};
Span WorldSpan(const GameObject& o) {
  Span s;
  for (const Vec3& c : o.WorldCorners()) {
    s.left = std::min(s.left, c.x);
    s.right = std::max(s.right, c.x);
    s.bottom = std::min(s.bottom, c.y);
    s.top = std::max(s.top, c.y);
  }
  return s;
}
}  // namespace

void TableHint::Update() {
  if (!label || !pointsTarget) return;
  GameObject& line = label->Object();
  const Span box = WorldSpan(line);
  bool crossed = false;
  for (GameObject* points : pointsTarget->Children()) {
    if (!points->ActiveInHierarchy() || !points->GetComponent<TextLabel>()) continue;
    const Span p = WorldSpan(*points);
    // The points move on after this look in the same frame: a margin of a share of their height keeps
    // the line out of sight from the frame they reach it to the frame they have left it.
    const float margin = 0.25f * (p.top - p.bottom);
    if (p.left < box.right && box.left < p.right && p.bottom < box.top + margin && box.bottom - margin < p.top) crossed = true;
  }
  const float alpha = crossed ? 0.0f : 1.0f;
  if (line.Alpha() != alpha) line.SetAlpha(alpha);
}

bool TableHint::HintDone() const { return !preferences || preferences->GetInt(HELP_PILE_HINT_KEY, 0) != 0; }
