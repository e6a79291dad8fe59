/*
 * Forwards calls to the page's script object, and does nothing when the page has not set one.
 */
#include "runtime/web/BrowserPage.h"

#include <emscripten.h>

#include <string>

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

void Announce(std::string_view text) {
  // UTF8ToString reads up to a terminating zero, which a string_view need not have.
  const std::string line(text);
  EM_ASM({
    if (Module.cardgamePage) Module.cardgamePage.announce(UTF8ToString($0));
  }, line.c_str());
}

void LeavePage() {
  EM_ASM({
    if (Module.cardgamePage) Module.cardgamePage.leave();
  });
}

}  // namespace runtime::web
