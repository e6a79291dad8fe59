#include "runtime/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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

}  // namespace

bool ReplaceFileAtomically(const fs::path& target, std::string_view data, std::string& error) {
  const fs::path folder = target.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error = "cannot create the folder: " + ec.message();
    return false;
  }

  static unsigned counter = 0;
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot create a temporary file: " + ErrnoText(errno);
    return false;
  }

  auto fail = [&](const char* step) {
    const int cause = errno;
    error = std::string(step) + ": " + ErrnoText(cause);
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    return false;
  };
  if (!WriteAll(fd, data)) return fail("cannot write the temporary file");
  if (::fsync(fd) != 0) return fail("cannot sync the temporary file");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail("cannot close the temporary file");
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("cannot rename the temporary file");

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0) {
    const int cause = errno;
    error = "wrote the file but cannot sync its folder: " + ErrnoText(cause);
    if (dir >= 0) ::close(dir);
    return false;
  }
  ::close(dir);
  return true;
}


}  // namespace runtime
