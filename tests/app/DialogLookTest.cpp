// Every dialog of the menu and the table agrees: a heading on top, the way back on the left, the
// primary action on the right in the one primary colour, which no other button of a dialog wears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenRun.h"
#include "app/Ui.h"
#include "runtime/draw/Drawables.h"
#include "runtime/ui/Button.h"
#include "util/DialogDim.h"

using namespace runtime;
using namespace screenrun;

namespace {

bool WearsPrimary(const GameObject& button) {
  const auto* sprite = button.GetComponent<SpriteRenderer>();
  return sprite && sprite->picture.find(std::string("/") + ui::PRIMARY_COLOUR + "_") != std::string::npos;
}

TEST(DialogLook, EveryDialogHasAHeadingAndOneButtonOrder) {
  int dialogs = 0;
  for (int screen : {screens::MAIN_MENU, screens::GAME}) {
    Screen s(screen, {1280, 720}, true, "en", true);
    for (const auto& holder : s.world().Objects()) {
      const GameObject& panel = *holder;
      if (!panel.GetComponent<DialogDim>() || panel.IsDestroyed()) continue;
      SCOPED_TRACE(panel.Name());
      ++dialogs;
      const Button* primary = nullptr;
      const Button* back = nullptr;
      float lowestButton = 1e9f, heading = -1e9f;
      for (const GameObject* child : panel.Children()) {
        if (const auto* b = child->GetComponent<Button>()) {
          lowestButton = std::min(lowestButton, child->LocalPosition().y);
          EXPECT_EQ(b->isDefault, WearsPrimary(*child)) << child->Name() << ": the primary colour goes with the primary action";
          if (b->isDefault) {
            EXPECT_EQ(primary, nullptr) << "two primary buttons";
            primary = b;
          } else {
            back = b;
          }
        } else if (const auto* label = child->GetComponent<TextLabel>(); label && label->bold && !label->Text().empty()) {
          heading = std::max(heading, child->LocalPosition().y);
        }
      }
      ASSERT_NE(primary, nullptr) << "no primary button";
      if (back) EXPECT_LT(back->Object().LocalPosition().x, primary->Object().LocalPosition().x) << "the primary action is not on the right";
      EXPECT_GT(heading, lowestButton) << "no heading";
      for (const GameObject* child : panel.Children())
        if (child->GetComponent<TextLabel>() && !child->GetComponent<TextLabel>()->bold && child->LocalPosition().y > heading)
          ADD_FAILURE() << child->Name() << " lies above the heading";
    }
  }
  // Consent, rating and notice on the menu; the joker, tips, keys and two end dialogs at the table.
  EXPECT_GE(dialogs, 8);
}

}  // namespace
