#pragma once

namespace ormavel::base {

/// Raises this process's soft limit of open files to its hard limit, so many connections and
/// sessions at once do not run out of descriptors. Call at start, before anything opens files.
/// A failure leaves the limit as it was.
void raise_open_file_limit();

/// In a forked child before it starts another program: the limit this process was started with,
/// since some programs misbehave with a very large one (select, or closing every descriptor up
/// to the limit). Async-signal-safe.
void restore_open_file_limit();

}  // namespace ormavel::base
