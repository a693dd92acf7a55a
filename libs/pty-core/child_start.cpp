/*
 * Carries a child from fork to exec with clean signal state, and tells the parent through a pipe
 * whether exec worked. The child resets its signals and reports a failure; the parent reads the
 * report.
 */
#include "pty-core/child_start.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "base/open_file_limit.h"

namespace ormavel::pty::child_start {

unsigned descriptor_limit() {
  // Bounds the walk over descriptors when the limit is unlimited or huge.
  constexpr unsigned kCeiling = 1u << 20;
  rlimit files{};
  return ::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kCeiling ? static_cast<unsigned>(files.rlim_cur)
                                                                             : kCeiling;
}

pid_t fork_with_signals_blocked() {
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) return 0;
  // Restoring the mask could change errno, which the caller needs after a failed fork.
  const int fork_errno = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = fork_errno;
  return pid;
}

void reset_for_exec() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  // Dispositions are reset before the mask is emptied, so a signal let through then finds no
  // inherited handler. SIGKILL and SIGSTOP cannot be changed.
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &default_action, nullptr);
  }
  sigset_t empty;
  ::sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);
  base::restore_open_file_limit();
}

void report_failure(int report, int error) {
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

int reported_failure(int report) {
  int error = 0;
  ssize_t got;
  while ((got = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace ormavel::pty::child_start
