/*
 * Asks a command-line tool for the desktop's animation setting and, if the answer is a clear no,
 * lowers the game's default speed. The tool's output travels through a pipe into a string, which
 * is trimmed and compared with the two known answers. A tool that can't start, times out or exits
 * with an error gives an empty optional, which changes nothing. The caller waits while the tool
 * runs.
 */
#include "app/DesktopMotion.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "settings/GameSettingsController.h"

// POSIX leaves this declaration to the program. Passing it on gives the tool the game's own
// environment.
extern char** environ;

namespace {
constexpr int TIMEOUT_MS = 1000;

// The tool's whole output, or none when it could not run, failed or took too long.
std::optional<std::string> Run(const std::string& program, std::array<const char*, 5> argv) {
#ifdef __EMSCRIPTEN__
  // A page starts no programs: in the browser the game keeps its own default.
  (void)program;
  (void)argv;
  return std::nullopt;
#else
  int out[2];
  // Close-on-exec keeps the pipe's original ends out of the tool; the copy made on its standard
  // output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or read would never report the end of the output.
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return std::nullopt;
  }
  std::string text;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
  while (true) {
    // Measured against one fixed deadline, so output that trickles in can't stretch the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = ready == 0;
      break;
    }
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // The expected answer is a single word, so reading stops once far more than that has come.
    if (text.size() > 4096) break;
  }
  close(out[0]);
  // Killed before the wait below, which would otherwise block on a tool that hangs. The wait then
  // reaps the process so that no zombie remains.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
#endif
}
}  // namespace

std::optional<bool> DesktopAnimationsEnabled(const std::string& program) {
  const auto answer = Run(program, {program.c_str(), "get", "org.gnome.desktop.interface", "enable-animations", nullptr});
  if (!answer) return std::nullopt;
  // Cuts the trailing line break: in "true\n" the last other character is at 3, so 4 characters
  // are kept. For blank output npos + 1 wraps to 0 and leaves an empty text.
  const std::string text = answer->substr(0, answer->find_last_not_of(" \n\r\t") + 1);
  if (text == "true") return true;
  if (text == "false") return false;
  return std::nullopt;
}

void FollowDesktopMotion(const runtime::PreferenceStore& preferences) {
  if (preferences.HasKey(GameSettingsController::ANIMATION_SPEED_KEY)) return;
  // An empty optional isn't equal to false, so an unknown answer leaves the default alone.
  if (DesktopAnimationsEnabled() == false) {
    runtime::Log::Info("The desktop turns animations off: the animation speed is instant");
    GameSettingsController::DefaultAnimationSpeed(GameSettingsController::Speed::Instant);
  }
}
