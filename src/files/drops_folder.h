#pragma once
// The folder that dropped images are saved in: private to the user, never a shared name in /tmp
// that someone else could create first, read, or fill with links.
#include <filesystem>

#include "base/owned_fd.h"
#include "logs/outcome.h"

namespace ormavel::files {

/// A folder held open, with the path it was opened at.
struct OpenFolder {
  std::filesystem::path path;
  base::OwnedFd fd;  ///< every file operation in the folder goes through this descriptor
};

/// $XDG_RUNTIME_DIR/ormavel/drops when the runtime folder is the user's own, else
/// ormavel-drops-<uid> in the temporary folder ($TMPDIR, else /tmp); created 0700 and opened
/// only when it is a real folder of the user with no group or other bits.
[[nodiscard]] logs::Outcome<OpenFolder> open_drops_folder();

}  // namespace ormavel::files
