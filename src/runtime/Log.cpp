/*
 * Passes each message to the registered sinks in turn, under one process-wide mutex that also
 * guards the list of sinks. The stderr and file sinks share one line format, while the memory sink
 * stores entries as they came and formats them on request. A sink must not log from its own Write,
 * because the mutex is not recursive.
 */
#include "runtime/Log.h"

#include <algorithm>
#include <cstdio>

namespace runtime {

namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<StderrLogSink>()};
};

LogState& State() {
  // Made at the first use, so constructors of other statics can log too.
  static LogState* const state = new LogState;  // never destroyed, see Log
  return *state;
}

void WriteLine(std::FILE* file, LogLevel level, std::string_view text) {
  std::string line = FormatLogLine(level, text);
  line += '\n';
  // The line break goes out in the same call, so other writers to the stream cannot split the
  // line.
  std::fwrite(line.data(), 1, line.size(), file);
}
}  // namespace

std::string_view LevelWord(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

std::string FormatLogLine(LogLevel level, std::string_view text) {
  const std::string_view word = LevelWord(level);
  std::string line;
  // The 3 are '[' and "] ": "[info] hi" takes 4 + 2 + 3 = 9.
  line.reserve(word.size() + text.size() + 3);
  line += '[';
  line += word;
  line += "] ";
  line += text;
  return line;
}

void StderrLogSink::Write(LogLevel level, std::string_view text) { WriteLine(stderr, level, text); }

// "a" appends and "e" closes the file in programs started from this one. If opening fails, Write
// does nothing.
FileLogSink::FileLogSink(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "ae")) {}

FileLogSink::~FileLogSink() {
  if (file_ != nullptr) std::fclose(file_);
}

void FileLogSink::Write(LogLevel level, std::string_view text) {
  if (file_ == nullptr) return;
  WriteLine(file_, level, text);
  std::fflush(file_);
}

void MemoryLogSink::Write(LogLevel level, std::string_view text) {
  // Readers do not hold the log's lock, so the entries need their own.
  const std::lock_guard lock(mutex_);
  entries_.push_back({level, std::string(text)});
}

std::vector<LogEntry> MemoryLogSink::Entries() const {
  const std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> MemoryLogSink::Lines() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> lines;
  lines.reserve(entries_.size());
  for (const LogEntry& entry : entries_) lines.push_back(FormatLogLine(entry.level, entry.text));
  return lines;
}

void MemoryLogSink::Clear() {
  const std::lock_guard lock(mutex_);
  entries_.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  for (const auto& sink : state.sinks) sink->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  if (!sink) return;
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  // Duplicates are not filtered: a sink added twice gets each message twice.
  state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const LogSink& sink) {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  // Compared by address; removes every registration of that sink.
  std::erase_if(state.sinks, [&](const auto& s) { return s.get() == &sink; });
}

void Log::ResetSinks() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sinks.clear();
  state.sinks.push_back(std::make_shared<StderrLogSink>());
}

void Log::RemoveAllSinks() {
  LogState& state = State();
  const std::lock_guard lock(state.mutex);
  state.sinks.clear();
}

}  // namespace runtime
