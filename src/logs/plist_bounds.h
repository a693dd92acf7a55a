#pragma once
// A check of a property list's nesting before it is parsed: the parser recurses once per level and
// copies every shared object where it is referenced, so a deep or self-multiplying file would
// exhaust the stack or the memory.
#include <cstddef>
#include <string_view>

namespace ormavel::logs {

/// True when the bytes (a binary property list, else taken as XML) nest containers at most
/// max_depth deep (below 255) and, for binary lists, expand to at most max_nodes objects (below
/// 2^32) with only texts without NUL as dictionary keys. A binary list whose structure cannot be
/// followed is refused.
[[nodiscard]] bool plist_within_bounds(std::string_view bytes, int max_depth, std::size_t max_nodes);

}  // namespace ormavel::logs
