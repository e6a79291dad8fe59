#include "runtime/web/BrowserPage.h"

#include <emscripten.h>

namespace runtime::web {

void PersistStorage() {
  EM_ASM({
    if (Module.cardgamePage) Module.cardgamePage.persist();
  });
}

void PageReady() {
  EM_ASM({
    if (Module.cardgamePage) Module.cardgamePage.ready();
  });
}

void LeavePage() {
  EM_ASM({
    if (Module.cardgamePage) Module.cardgamePage.leave();
  });
}

}  // namespace runtime::web
