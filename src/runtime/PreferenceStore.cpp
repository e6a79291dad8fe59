#include "runtime/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <stdexcept>
#include <system_error>

#include "runtime/AtomicFile.h"
#include "runtime/Log.h"

namespace runtime {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Built by appending: g++ 12 at -O2 warns falsely (-Wrestrict) about "'" + text.
std::string Quoted(const fs::path& path) {
  std::string text(1, '\'');
  text += path.native();
  text += '\'';
  return text;
}

// A key as JSON text, readable in a log line even when it is not UTF-8.
std::string KeyText(std::string_view key) {
  // The strict form of dump would throw for the very keys that Set reports with this; replace puts
  // a substitution character in place of the bad bytes.
  return Json(std::string(key)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// nlohmann's own check, so that the file can always be written once a value is accepted.
bool IsUtf8(std::string_view text) {
  try {
    (void)Json(std::string(text)).dump();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

// Shortest text that the reader (a double, then narrowed) turns back into the same float. The
// shortest float text almost always does; for the rare value where narrowing a double rounds
// twice, the double's own shortest text is exact.
std::string FloatText(float value) {
  // The value must be finite, since "inf" is not JSON; SetFloat and ParseMember both see to that.
  // 64 bytes hold the shortest text of any float or double, so the error code of to_chars is not
  // looked at.
  char buffer[64];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  double back = 0;
  std::from_chars(buffer, end, back);
  if (static_cast<float>(back) != value) {
    end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
  }
  // 5.0f gives "5" and becomes "5.0", while "0.5" and "1e+20" already read back as floating point
  // and stay as they are.
  std::string text(buffer, end);
  // "5" and "-0" would read back as integers; -0 would lose its sign.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// The value's part of a line, such as {"int": 5}. The single member name carries the kind, which
// ParseMember needs to rebuild the same variant alternative.
std::string MemberText(const PreferenceValue& value) {
  std::string text = "{\"";
  text += KindName(KindOf(value));
  text += "\": ";
  if (const auto* i = std::get_if<int32_t>(&value)) {
    text += std::to_string(*i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    // Json would store the float as a double and print all of its digits: 0.1f would come out as
    // 0.10000000149011612 instead of 0.1.
    text += FloatText(*f);
  } else {
    // dump adds the quotes and escapes, and throws for text that is not UTF-8; Write catches that.
    text += Json(std::get<std::string>(value)).dump();
  }
  text += '}';
  return text;
}

// One member a line, so that a person can read the file and a diff shows one changed key.
std::string FileText(const PreferenceStore::Values& values) {
  if (values.empty()) return "{}\n";
  std::string text = "{";
  // The first member follows the brace without a comma; after it the separator changes to one that
  // begins with a comma, so none trails the last member.
  const char* separator = "\n  ";
  for (const auto& [key, value] : values) {
    text += separator;
    separator = ",\n  ";
    text += Json(key).dump();
    text += ": ";
    text += MemberText(value);
  }
  text += "\n}\n";
  return text;
}

// Turns {"kind": value} back into a PreferenceValue. On nullopt, why holds the rest of a sentence
// that Load puts after the key; on success it is left alone.
std::optional<PreferenceValue> ParseMember(const Json& member, std::string& why) {
  if (!member.is_object() || member.size() != 1) {
    why = "is not an object with one member int, float or string";
    return std::nullopt;
  }
  const auto only = member.begin();
  const std::string& kind = only.key();
  const Json& value = only.value();
  if (kind == "int") {
    // The parser stores whole numbers without a minus sign as unsigned, so 5 is taken here and -5
    // below. Unsigned values are compared before any conversion to a signed type, as
    // 18446744073709551615 read as int64_t would turn into -1. 5.0 is a floating-point number and
    // passes neither test.
    if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t{std::numeric_limits<int32_t>::max()}) {
      return static_cast<int32_t>(value.get<uint64_t>());
    }
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      const int64_t n = value.get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(n);
      }
    }
    why = "has an int that is not a 32-bit whole number";
    return std::nullopt;
  }
  if (kind == "float") {
    // Whole numbers are accepted too, so a hand-written {"float": 5} loads as 5.0f.
    if (value.is_number()) {
      const double d = value.get<double>();
      // Below this, narrowing rounds to at most the largest float (whose own text reads a little above it).
      constexpr double LIMIT = double{std::numeric_limits<float>::max()} + 0x1p103;
      // The comparison is strict because LIMIT lies exactly halfway between the largest float and
      // 2^128, and that tie would round to infinity.
      if (std::fabs(d) < LIMIT) return static_cast<float>(d);
    }
    why = "has a float that is not a finite 32-bit number";
    return std::nullopt;
  }
  if (kind == "string") {
    if (value.is_string()) return value.get<std::string>();
    why = "has a string that is not a JSON string";
    return std::nullopt;
  }
  why = "has the unknown kind " + Json(kind).dump();
  return std::nullopt;
}

// Walks the events of text that parsed already, looking at the keys of the top-level object.
// A pass of its own: the parser's per-event callback re-scans the object after every member,
// which made large files quadratic.
class TopLevelKeys {
 public:
  // Without a set, the keys are only counted.
  explicit TopLevelKeys(std::unordered_set<std::string>* seen) : seen_(seen) {}

  // Counts each top-level key as it comes, repeats included, which is what makes it comparable
  // with the size of the parsed object.
  size_t count = 0;
  std::vector<std::string> repeated;  // one entry per repeat, in the order the repeats come

  // Depth 1 is the inside of the outermost object. In {"wins": {"int": 5}} "wins" is seen at depth
  // 1 and counted, "int" at depth 2 and passed over. Returning true tells the parser to go on.
  bool key(Json::string_t& key) {
    if (depth_ != 1) return true;
    ++count;
    // insert reports false for a key already in the set, so a key that occurs three times is
    // listed twice.
    if (seen_ && !seen_->insert(key).second) repeated.push_back(key);
    return true;
  }
  bool start_object(std::size_t) { return ++depth_, true; }
  bool end_object() { return --depth_, true; }
  // Arrays deepen the level as well, so an object inside an array is not taken for the top one.
  bool start_array(std::size_t) { return ++depth_, true; }
  bool end_array() { return --depth_, true; }
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  int depth_ = 0;
  std::unordered_set<std::string>* seen_;
};

// The top-level keys of text that occur more than once. The parsed object holds each key once, so
// only when the text has more keys than it are they looked for.
std::vector<std::string> RepeatedTopLevelKeys(const std::string& text, size_t distinct) {
  TopLevelKeys counted(nullptr);
  Json::sax_parse(text, &counted);
  // Equal numbers mean no repeats, and the usual file is done without building a set. With 4 keys
  // in the text and 3 in the object, the second pass finds which one came again.
  if (counted.count == distinct) return {};
  std::unordered_set<std::string> seen;
  seen.reserve(distinct);
  TopLevelKeys keys(&seen);
  Json::sax_parse(text, &keys);
  return std::move(keys.repeated);
}

enum class ReadResult { Read, Missing, Failed };

// Appends the content to text and sets error to the errno value unless the result is Read. After
// Failed, text may hold the part read so far.
ReadResult ReadWholeFile(const fs::path& path, std::string& text, int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    // ENOTDIR means that a part of the folder path is not a directory, so there can be no file to
    // lose either.
    return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data came; nothing was lost and the same read is
      // tried again.
      if (errno == EINTR) continue;
      // Saved before close, which may change errno.
      error = errno;
      ::close(fd);
      return ReadResult::Failed;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

// Year down to second in UTC, without colons or spaces, so it fits in a file name and names sort
// by time. Two calls within one second give the same text; KeepCopy settles that with a number.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
  return stamp;
}

// A fresh name for a kept-aside copy; link() and copy_file() both refuse an existing target, so an
// earlier copy is never overwritten.
enum class KeepResult { Kept, Gone, Failed };

// On Kept, kept is the new name; on Failed, error says why. The source itself stays in place, and
// removing it is left to KeepAside.
KeepResult KeepCopy(const fs::path& source, fs::path& kept, std::string& error) {
  const std::string base = source.string() + ".corrupt-" + UtcStamp();
  for (int n = 1; n <= 1000; ++n) {
    // The first try has no number, the following ones end in -2, -3 and so on.
    kept = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
    // A hard link is a second name for the same data, so nothing is copied. The kept file
    // therefore stays intact only as long as the original is replaced by a new file and not
    // written in place.
    if (::link(source.c_str(), kept.c_str()) == 0) return KeepResult::Kept;
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return KeepResult::Gone;
    // Some file systems have no hard links.
    std::error_code ec;
    if (fs::copy_file(source, kept, fs::copy_options::none, ec)) return KeepResult::Kept;
    // The name was taken between the failed link and the copy, or link failed for another reason
    // first; the next number is tried.
    if (ec == std::errc::file_exists) continue;
    error = ec.message();
    return KeepResult::Failed;
  }
  error = "no free name";
  return KeepResult::Failed;
}

}  // namespace

// These words are part of the file format. ParseMember compares against the same literals, so a
// change here has to be made there too, and files already written would lose their members.
std::string_view KindName(PreferenceKind kind) {
  switch (kind) {
    case PreferenceKind::Int:
      return "int";
    case PreferenceKind::Float:
      return "float";
    case PreferenceKind::String:
      return "string";
  }
  return "?";
}

PreferenceKind KindOf(const PreferenceValue& value) { return static_cast<PreferenceKind>(value.index()); }

// Zero removed files is the normal case and logs nothing.
PreferenceStore::PreferenceStore(fs::path folder) : folder_(std::move(folder)) {
  if (const size_t removed = RemoveStaleTemporaries(FilePath()))
    Log::Info("Preferences: removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
              " left by interrupted writes");
  Load();
}

PreferenceStore::~PreferenceStore() {
  held_ = false;
  Flush();
}

// Ends in one of three ways: nothing loaded because there is no file, nothing loaded because the
// whole file is unusable, or the good members loaded and the bad ones listed in one log line.
void PreferenceStore::Load() {
  const fs::path path = FilePath();
  std::string text;
  int error = 0;
  const ReadResult read = ReadWholeFile(path, text, error);
  // dirty_ stays false, so no file appears on disk until a preference is changed.
  if (read == ReadResult::Missing) return;

  std::string problem;
  std::vector<std::string> duplicates;
  Json root;
  if (read == ReadResult::Failed) {
    problem = "cannot be read (" + ErrnoText(error) + ")";
  } else {
    try {
      root = Json::parse(text);
      if (!root.is_object()) {
        problem = std::string("is JSON but not an object (it is ") + root.type_name() + ")";
      } else {
        duplicates = RepeatedTopLevelKeys(text, root.size());
      }
    } catch (const Json::exception& e) {
      const std::string_view what = e.what();
      // The library's messages start with a tag in square brackets; the log shows only the text
      // after it, or the whole message if there is no tag.
      const size_t cut = what.find("] ");
      problem = "is not valid JSON (" + std::string(cut == std::string_view::npos ? what : what.substr(cut + 2)) + ")";
    }
  }

  if (!problem.empty()) {
    std::string where;
    if (KeepAside(Aside::Move, where)) {
      Log::Warning("Preferences file " + Quoted(path) + " " + problem + "; kept it as " + where +
                   " and started with no preferences");
    } else {
      // Flush repeats the attempt before its first write. dirty_ is still false, so a run that
      // changes nothing leaves the file alone.
      pendingAside_ = Aside::Move;
      Log::Error("Preferences file " + Quoted(path) + " " + problem + "; started with no preferences, and " +
                 "cannot keep the file aside (" + where + "), so it will not be overwritten");
    }
    return;
  }

  std::string dropped;
  for (const std::string& key : duplicates) {
    dropped += (dropped.empty() ? "" : "; ") + KeyText(key) + " appears more than once, the last kept";
  }
  for (const auto& [key, member] : root.items()) {
    std::string why;
    if (auto value = ParseMember(member, why)) {
      values_.emplace_hint(values_.end(), key, std::move(*value));  // the object's keys come in order
    } else {
      dropped += (dropped.empty() ? "" : "; ") + KeyText(key) + " " + why;
    }
  }
  // A clean file leaves dirty_ false, and a session that only reads never rewrites it.
  if (dropped.empty()) return;

  // The rest is usable; the next write drops the bad members, after the original has been kept.
  dirty_ = true;
  // Copy leaves the original at its path until Flush replaces it, so the good members are still on
  // disk if the process dies before then.
  std::string where;
  if (KeepAside(Aside::Copy, where)) {
    Log::Warning("Preferences file " + Quoted(path) + ": dropped unusable members (" + dropped +
                 "); kept the original as " + where);
  } else {
    pendingAside_ = Aside::Copy;
    Log::Error("Preferences file " + Quoted(path) + ": dropped unusable members (" + dropped +
               "); cannot keep the original aside (" + where + "), so it will not be overwritten");
  }
}

// True means that the path may now be written. where is made for the log: the quoted new name on
// success, the reason on failure.
bool PreferenceStore::KeepAside(Aside how, std::string& where) {
  const fs::path path = FilePath();
  fs::path kept;
  std::string error;
  switch (KeepCopy(path, kept, error)) {
    case KeepResult::Gone:
      where = "nowhere, it is gone";
      // Somebody removed the file in the meantime; nothing is left that a write could destroy.
      return true;
    case KeepResult::Failed:
      where = error;
      return false;
    case KeepResult::Kept:
      break;
  }
  where = Quoted(kept);
  // The original is useless once kept; removing it stops the next start from keeping it again.
  if (how == Aside::Move) ::unlink(path.c_str());
  return true;
}

// The map's std::less<> lets find compare the string_view directly, without building a std::string
// for each lookup.
int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* value = std::get_if<int32_t>(&it->second);
  return value ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* value = std::get_if<float>(&it->second);
  return value ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  Settle(key);
  const auto it = values_.find(key);
  if (it != values_.end()) {
    if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(defaultValue);
}

bool PreferenceStore::Set(std::string_view key, PreferenceValue value) {
  if (!IsUtf8(key)) {
    Log::Warning("Preference key " + KeyText(key) + " is not UTF-8; not set");
    return false;
  }
  if (const auto d = deferred_.find(key); d != deferred_.end()) {
    deferred_.erase(d);
    dirty_ = true;
  }
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else if (it->second != value) {
    it->second = std::move(value);
  } else {
    return true;
  }
  dirty_ = true;
  return true;
}

bool PreferenceStore::SetInt(std::string_view key, int32_t value) { return Set(key, value); }

bool PreferenceStore::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    Log::Warning("Preference " + KeyText(key) + ": a float must be finite; not set");
    return false;
  }
  return Set(key, value);
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (!IsUtf8(value)) {
    Log::Warning("Preference " + KeyText(key) + ": the text is not UTF-8; not set");
    return false;
  }
  return Set(key, std::string(value));
}

void PreferenceStore::SetStringDeferred(std::string_view key, DeferredText::Maker make) {
  // What the key holds now is the fallback: taken over, not copied.
  std::shared_ptr<DeferredText> before;
  if (const auto d = deferred_.find(key); d != deferred_.end()) {
    before = std::move(d->second);
    deferred_.erase(d);
  } else if (const auto v = values_.find(key); v != values_.end()) {
    if (auto* text = std::get_if<std::string>(&v->second)) before = DeferredText::Ready(std::move(*text));
    values_.erase(v);
  }
  deferred_.emplace(std::string(key), std::make_shared<DeferredText>(std::move(make), std::move(before)));
  dirty_ = true;
}

void PreferenceStore::Settle(std::string_view key) const {
  const auto d = deferred_.find(key);
  if (d == deferred_.end()) return;
  auto node = deferred_.extract(d);
  if (const auto& made = node.mapped()->Get()) values_.insert_or_assign(std::move(node.key()), *made);
}

void PreferenceStore::Settle() const {
  for (const auto& [key, text] : deferred_)
    if (const auto& made = text->Get()) values_.insert_or_assign(key, *made);
  deferred_.clear();
}

bool PreferenceStore::HasKey(std::string_view key) const {
  Settle(key);
  return values_.find(key) != values_.end();
}

void PreferenceStore::DeleteKey(std::string_view key) {
  if (const auto d = deferred_.find(key); d != deferred_.end()) {
    deferred_.erase(d);
    dirty_ = true;
  }
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void PreferenceStore::DeleteAll() {
  if (values_.empty() && deferred_.empty()) return;
  values_.clear();
  deferred_.clear();
  dirty_ = true;
}

bool PreferenceStore::Flush() {
  if (held_) {
    flushDue_ = true;
    return true;
  }
  if (batches_ > 0) return true;
  // A background write under way must not land after this one.
  writer_.WaitIdle();
  if (writeFailed_.exchange(false)) dirty_ = true;
  if (!dirty_) return true;
  if (pendingAside_) {
    std::string where;
    if (!KeepAside(*pendingAside_, where)) {
      Log::Error("Preferences not saved: the unusable file " + Quoted(FilePath()) + " still cannot be kept aside (" +
                 where + ")");
      return false;
    }
    pendingAside_.reset();
  }
  Settle();
  if (!Write(values_, {})) return false;
  dirty_ = false;
  return true;
}

void PreferenceStore::FlushInBackground() {
  if (held_) {
    flushDue_ = true;
    return;
  }
  if (batches_ > 0) return;
  // Without a thread, or with a file still to be kept aside first, the write is made here.
  if (!NewestJobWorker::HasThread() || pendingAside_) {
    Flush();
    return;
  }
  if (writeFailed_.exchange(false)) dirty_ = true;
  if (!dirty_) return;
  // The writer gets copies: the plain values are small, the deferred texts are shared and made once.
  auto values = std::make_shared<const Values>(values_);
  auto deferred = std::make_shared<const Deferred>(deferred_);
  dirty_ = false;
  writer_.Post([this, values = std::move(values), deferred = std::move(deferred)] {
    if (!Write(*values, *deferred)) writeFailed_ = true;
  });
}

bool PreferenceStore::ReleaseWrites() {
  const bool due = flushDue_;
  held_ = false;
  flushDue_ = false;
  // Changes that nobody asked to flush stay in memory, as they would have without the hold.
  return due ? Flush() : true;
}

void PreferenceStore::SetOnWritten(std::function<void()> onWritten) {
  const std::lock_guard lock(writtenMutex_);
  onWritten_ = std::move(onWritten);
}

bool PreferenceStore::Write(const Values& values, const Deferred& deferred) {
  std::string text;
  try {
    if (deferred.empty()) {
      text = FileText(values);
    } else {
      Values all = values;
      for (const auto& [key, value] : deferred) {
        const auto& made = value->Get();
        if (!made) continue;
        if (!IsUtf8(*made)) {
          Log::Warning("Preference " + KeyText(key) + ": the text is not UTF-8; not saved");
          continue;
        }
        all.insert_or_assign(key, *made);
      }
      text = FileText(all);
    }
  } catch (const std::exception& e) {
    Log::Error("Preferences not saved: " + std::string(e.what()));
    return false;
  }
  std::string error;
  if (!ReplaceFileAtomically(FilePath(), text, error)) {
    Log::Error("Preferences not saved to " + Quoted(FilePath()) + ": " + error);
    return false;
  }
  const std::lock_guard lock(writtenMutex_);
  if (onWritten_) onWritten_();
  return true;
}

// With "/data" the result is "/data/cardgame"; "data" or an empty value is not absolute and falls
// through to HOME. The null checks come first because a path cannot be built from a null pointer.
fs::path PreferencesFolderFor(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) return fs::path(xdgDataHome) / "cardgame";
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "cardgame";
  return {};
}

std::optional<fs::path> DefaultPreferencesFolder() {
  const fs::path folder = PreferencesFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (folder.empty()) {
    Log::Warning("No folder for preferences: neither XDG_DATA_HOME nor HOME is set");
    return std::nullopt;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The return value of create_directories is also false when the folder exists already, so only
  // the error code tells a failure.
  if (ec) {
    Log::Warning("Cannot create the preferences folder " + Quoted(folder) + ": " + ec.message());
    return std::nullopt;
  }
  return folder;
}

}  // namespace runtime
