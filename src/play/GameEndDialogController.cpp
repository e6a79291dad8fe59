#include "play/GameEndDialogController.h"

#include "util/DialogPanel.h"
#include "runtime/draw/Drawables.h"

void GameEndDialogController::Show(const std::string& winner, int32_t localPlayerPoints) {
  if (winnerName) winnerName->SetText(winner);
  if (playerPoints) playerPoints->SetText(std::to_string(localPlayerPoints));
  ShowPanel(Object());
}
