#pragma once

#include <optional>
#include <string>

namespace runtime {
class PreferenceStore;
}

// Whether the desktop wants animations, as GNOME's interface setting "enable-animations" says,
// asked through its command-line tool (run directly, no shell). None when there is no such tool,
// it fails, says something else or takes longer than a second: then the game keeps its own default.
std::optional<bool> DesktopAnimationsEnabled(const std::string& program = "gsettings");

// The default animation speed follows the desktop: instant where the desktop turns animations off.
// A speed the player has chosen is left as it is, and the desktop is not asked then.
void FollowDesktopMotion(const runtime::PreferenceStore& preferences);
