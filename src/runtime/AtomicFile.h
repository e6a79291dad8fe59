#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

// Writes data to a temporary file in the target's folder, syncs it, renames it over the target and
// syncs the folder: a crash leaves either the old file or the new one, never a part of one. False,
// with error saying which step failed, when the target was not replaced.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error);

// The text of an errno value.
std::string ErrnoText(int error);

}  // namespace runtime
