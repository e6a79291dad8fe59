#include "util/GlobalKeyInputHandler.h"

#include "runtime/Input.h"
#include "runtime/World.h"

namespace xol::core {

void GlobalKeyInputHandler::Update() {
  if (!GetWorld().GetInput().GetKeyDown(runtime::BACK_KEY)) return;
  // A handler may change the list (or leave the screen): run the ones set up when the key came.
  const std::vector<std::function<void()>> handlers = onEscape;
  for (const auto& handler : handlers)
    if (handler) handler();
}

}  // namespace xol::core
