#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace runtime {

// Writes data to a temporary file in the target's folder, syncs it, renames it over the target and
// syncs the folder: a crash leaves either the old file or the new one, never a part of one. False,
// with error saying which step failed, when the target was not replaced.
bool ReplaceFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error);

// Removes what writes cut short left beside target: regular files of this user named as
// ReplaceFileAtomically names its temporary files (<name>.tmp-<pid>-<count>), that no writer holds
// locked and that were last written at least minAge ago. Other files are never touched. Gives
// how many were removed.
size_t RemoveStaleTemporaries(const std::filesystem::path& target, std::chrono::seconds minAge = std::chrono::seconds(10));

// The text of an errno value.
std::string ErrnoText(int error);

}  // namespace runtime
