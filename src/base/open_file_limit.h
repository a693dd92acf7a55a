#pragma once

namespace ormavel::base {

/// Raises this process's soft limit of open files to its hard limit, so many connections and
/// sessions at once do not run out of descriptors. Call at start, before anything opens files.
/// A failure leaves the limit as it was.
void raise_open_file_limit();

}  // namespace ormavel::base
