#include "app/AssetsFolder.h"

#include <system_error>

namespace {
bool IsFolder(const std::filesystem::path& path) {
  std::error_code ec;  // an unreadable folder counts as absent, never as an exception
  return std::filesystem::is_directory(path, ec);
}
}  // namespace

std::filesystem::path AssetsFolder(const std::filesystem::path& programFolder) {
  const std::filesystem::path beside = programFolder / "assets";
  if (IsFolder(beside)) return beside;
  // bin/ and share/ are siblings under the install prefix.
  const std::filesystem::path installed = (programFolder / ".." / "share" / "cardgame" / "assets").lexically_normal();
  if (IsFolder(installed)) return installed;
  return beside;
}
