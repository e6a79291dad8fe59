/*
 * Polls the keys each frame; several listed keys going down together still run the actions once.
 */
#include "util/KeyShortcut.h"

#include <algorithm>

#include "runtime/World.h"
#include "util/DialogDim.h"

void KeyShortcut::Update() {
  const runtime::Input& input = GetWorld().GetInput();
  if (input.Focus() || DialogDim::AnyUp()) return;
  if (std::none_of(keys.begin(), keys.end(), [&](runtime::Key k) { return input.GetKeyDown(k); })) return;
  // Copied, so an action may change onPress during the loop.
  const auto actions = onPress;
  for (const auto& action : actions)
    if (action) action();
}
