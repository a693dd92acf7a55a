/*
 * Writes the text to stderr, then aborts, so no caller runs on.
 */
#include "remote-core/broken_invariant.h"

#include <cstdio>
#include <cstdlib>

namespace ormavel_remote_core {

void broken_invariant(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::abort();
}

}  // namespace ormavel_remote_core
