/*
 * Builds store addresses by appending an identifier to a fixed base. Both public functions go
 * through Page, so they accept and refuse the same identifiers.
 */
#include "extras/StoreLinks.h"

#include "runtime/Log.h"

namespace {
bool IsStoreIdentifier(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    // Characters such as '&' and '/' fail here, so an identifier cannot add a parameter or a path
    // step to the address.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> Page(std::string_view base, std::string_view id) {
  if (!IsStoreIdentifier(id)) {
    // Cut to 60 bytes and freed of control characters, so a refused text stays on one short log
    // line.
    std::string shown(id.substr(0, 60));
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    runtime::Log::Warning("Not a store identifier: \"" + shown + "\"");
    return std::nullopt;
  }
  return std::string(base) + std::string(id);
}
}  // namespace

std::optional<std::string> AndroidStorePage(std::string_view packageIdentifier) {
  return Page("https://play.google.com/store/apps/details?id=", packageIdentifier);
}

std::optional<std::string> AppleStorePage(std::string_view appStoreId) {
  return Page("https://apps.apple.com/app/id", appStoreId);
}
