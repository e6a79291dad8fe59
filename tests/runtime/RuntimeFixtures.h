#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardgame-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // Restores the owner's access first, so that a folder a test made read-only can still be
    // emptied. Errors go to ec, because an exception must not leave the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A preference store of its own in a fresh folder, for one test.
struct FreshStore {
  TempFolder folder;
  runtime::PreferenceStore store{folder.Path()};
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A missing or empty file inserts nothing, so both read as an empty string.
  text << in.rdbuf();
  return text.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Sends the log to memory only while it lives, so that tests can read what was logged.
class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<runtime::MemoryLogSink>()) {
    runtime::Log::RemoveAllSinks();
    runtime::Log::AddSink(sink_);
  }
  ~LogCapture() { runtime::Log::ResetSinks(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<runtime::LogEntry> Entries() const { return sink_->Entries(); }
  void Clear() { sink_->Clear(); }

 private:
  std::shared_ptr<runtime::MemoryLogSink> sink_;
};
