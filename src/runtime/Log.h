#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view LevelWord(LogLevel level);

// The line the stderr and file sinks write, without the line break: "[info] Load state".
std::string FormatLogLine(LogLevel level, std::string_view text);

// Receives every event; called with the log's lock held, so a sink never sees two events at once.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

class StderrLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

// Appends to a file, flushing each line so that a crash keeps what led to it.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::filesystem::path& path);
  ~FileLogSink() override;
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  void Write(LogLevel level, std::string_view text) override;

 private:
  std::FILE* file_ = nullptr;
};

struct LogEntry {
  LogLevel level;
  std::string text;

  bool operator==(const LogEntry&) const = default;
};

// Keeps what it saw, for tests; readable while other threads log.
class MemoryLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;

  std::vector<LogEntry> Entries() const;
  // Entries formatted as the stderr sink would print them.
  std::vector<std::string> Lines() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
};

// The process-wide log. Starts with one stderr sink; the state is never destroyed, so
// destructors of other statics may still log at exit.
class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const LogSink& sink);
  // Back to the single stderr sink of a fresh process.
  static void ResetSinks();
  static void RemoveAllSinks();
};

}  // namespace runtime
