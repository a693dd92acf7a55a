#pragma once
// Starting a program in a forked child: the steps shared by terminal sessions and the daemon's start.
#include <sys/types.h>

namespace ormavel::pty::child_start {

/// How many descriptors a child walks when close_range is not available.
[[nodiscard]] unsigned descriptor_limit();

/// fork() with every signal blocked around it, so no handler of ours runs in the child before
/// reset_for_exec; the parent gets its own mask back. errno is kept for a failed fork.
[[nodiscard]] pid_t fork_with_signals_blocked();

/// In the child: default signal dispositions, an empty mask and the open-file limit the program
/// was started with. Async-signal-safe.
void reset_for_exec();

/// In the child: sends the error through the close-on-exec report pipe and exits with 127.
[[noreturn]] void report_failure(int report, int error);

/// In the parent, once its own copy of the pipe's writing end is closed: 0 when the child's exec
/// closed the pipe, else the errno the child reported.
[[nodiscard]] int reported_failure(int report);

}  // namespace ormavel::pty::child_start
