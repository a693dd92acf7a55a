/*
 * Starts a program through two forks and tells whether its exec worked. The parent prepares path,
 * arguments and descriptor limit, then forks; the first child opens a new session and forks again,
 * and the grandchild sets up its descriptors and execs. A close-on-exec pipe carries an errno
 * back, so a pipe that closes empty means success.
 */
#include "pty/daemon_launch.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/app_paths.h"
#include "pty-core/child_start.h"
#include "pty-core/pty_process.h"

extern char** environ;

namespace ormavel::pty::daemon {
namespace {

// The next two run in the forked children: only async-signal-safe calls.

/// Everything from 3 up closes at exec, the report pipe (already close-on-exec) included.
void close_at_exec_from_3(unsigned fd_limit) {
  // Marks descriptors instead of closing them, because the report pipe must stay writable until
  // exec succeeds; the loop does the same where the kernel refuses the call.
  if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (unsigned fd = 3; fd < fd_limit; ++fd) ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
}

[[noreturn]] void become_daemon(int report, const char* path, char* const* argv, unsigned fd_limit) {
  if (::setsid() < 0) child_start::report_failure(report, errno);
  const pid_t grandchild = ::fork();
  if (grandchild < 0) child_start::report_failure(report, errno);
  // This exit lets the parent's waitpid return; the grandchild, not being a session leader, cannot
  // gain a controlling terminal by opening one.
  if (grandchild > 0) ::_exit(0);

  child_start::reset_for_exec();
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
    child_start::report_failure(report, errno);
  }
  close_at_exec_from_3(fd_limit);
  ::execve(path, argv, environ);
  child_start::report_failure(report, errno);
}

}  // namespace

std::optional<std::filesystem::path> daemon_program() { return host::program_beside("ormaveld"); }

std::string start_detached(const std::filesystem::path& program) {
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::strerror(errno);
  const OwnedFd report_read(pipe_ends[0]);
  OwnedFd report_write(pipe_ends[1]);
  const unsigned fd_limit = child_start::descriptor_limit();

  const pid_t child = child_start::fork_with_signals_blocked();
  if (child == 0) become_daemon(report_write.get(), path.c_str(), argv, fd_limit);
  if (child < 0) return std::strerror(errno);
  // While the parent kept its own copy, the read below would never see the pipe's end.
  report_write.reset();
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  // The program runs once the pipe has closed at its exec.
  const int failure = child_start::reported_failure(report_read.get());
  return failure != 0 ? std::strerror(failure) : std::string();
}

}  // namespace ormavel::pty::daemon
