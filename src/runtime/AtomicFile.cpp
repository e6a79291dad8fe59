#include "runtime/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include "runtime/web/BrowserPage.h"
#endif

namespace runtime {

namespace fs = std::filesystem;

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

namespace {
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string TemporaryPrefix(const fs::path& target) { return target.filename().string() + ".tmp-"; }

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// <prefix><pid>-<count>, exactly as the writer names them.
bool IsOurTemporary(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  return dash != std::string_view::npos && AllDigits(name.substr(0, dash)) && AllDigits(name.substr(dash + 1));
}

}  // namespace

bool ReplaceFileAtomically(const fs::path& target, std::string_view data, std::string& error) {
  const fs::path folder = target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder: " + ec.message();
    return false;
  }

  static std::atomic<unsigned> counter = 0;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = folder / (TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot create a temporary file: " + ErrnoText(errno);
    return false;
  }
  // Held until the file is renamed into place, so that a cleaner can tell a live write from the
  // leftover of a killed one; where locks are not supported, the cleaner's age limit still holds.
  (void)::flock(fd, LOCK_EX);

  auto fail = [&](const char* step) {
    const int cause = errno;
    error = std::string(step) + ": " + ErrnoText(cause);
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  if (!WriteAll(fd, data)) return fail("cannot write the temporary file");
  if (::fsync(fd) != 0) return fail("cannot sync the temporary file");
  // Renamed while still open and locked; the data is on disk already, so closing can lose nothing.
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot rename the temporary file");
  ::close(fd);
  fd = -1;

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    const int cause = errno;
    error = "wrote the file but cannot sync its folder: " + ErrnoText(cause);
    if (dir >= 0) ::close(dir);
    return false;
  }
  ::close(dir);
#ifdef __EMSCRIPTEN__
  // In a browser the folder lives in memory until it is copied to IndexedDB: a reload, a closed
  // tab or a killed browser keeps what was copied.
  web::PersistStorage();
#endif
  return true;
}

size_t RemoveStaleTemporaries(const fs::path& target, std::chrono::seconds minAge) {
  const fs::path folder = target.parent_path();
  const std::string prefix = TemporaryPrefix(target);
  std::error_code ec;
  size_t removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path path = it->path();
    if (!IsOurTemporary(path.filename().native(), prefix)) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    // A live writer holds its lock from creation to rename; a file not yet locked is at most
    // moments old, which the age limit covers.
    const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
                       std::time(nullptr) - opened.st_mtime >= minAge.count() && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
    if (stale && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace runtime
