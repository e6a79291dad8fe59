#pragma once

#include <optional>
#include <string>
#include <string_view>

// Store pages of other apps. The identifiers come from a server or a deployment setting, so only
// letters, digits, '.' and '_' are let into an address; anything else gives none, with a log line.
std::optional<std::string> AndroidStorePage(std::string_view packageIdentifier);
std::optional<std::string> AppleStorePage(std::string_view appStoreId);
