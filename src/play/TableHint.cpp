#include "play/TableHint.h"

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

bool TableHint::HintDone() const { return !preferences || preferences->GetInt(HELP_PILE_HINT_KEY, 0) != 0; }
