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
  co_await WaitSeconds(1.6f);
  label->color = theme::TEXT;
  label->SetText(HintDone() ? "" : I18n::GetI18nString("help_pile_hint"));
}

void TableHint::Refused(const std::string& why) {
  announcing_.Stop();
  announcing_ = StartRoutine("showRefusal", ShowRefusal(why));
}

Routine TableHint::ShowRefusal(std::string why) {
  label->SetText(why);
  label->color = theme::ACCENT;
  co_await WaitSeconds(REFUSAL_SECONDS);
  label->color = theme::TEXT;
  label->SetText("");
}

bool TableHint::HintDone() const { return !preferences || preferences->GetInt(HELP_PILE_HINT_KEY, 0) != 0; }
