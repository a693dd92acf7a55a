#pragma once
// Checks of a property list's nesting. The binary parser recurses once per level and copies every
// shared object where it is referenced, so a binary file is measured before it is parsed. The XML
// parser does not recurse, but freeing its tree and every reader of a tree do: an XML file may
// open only so many containers, and its parsed tree is measured before anything walks it.
#include <plist/plist.h>

#include <cstddef>
#include <string_view>

namespace ormavel::logs {

/// Containers an XML file may open: the parser's tree is freed recursively, and this many
/// levels fit a thread's stack many times over.
inline constexpr std::size_t xml_max_containers = 100'000;

/// True when the bytes are safe to parse: a binary property list nests containers at most
/// max_depth deep (below 255), expands to at most max_nodes objects (below 2^32) and has only texts
/// without NUL as dictionary keys (one whose structure cannot be followed is refused); other bytes,
/// taken as XML, open at most xml_max_containers containers.
[[nodiscard]] bool plist_within_bounds(std::string_view bytes, int max_depth, std::size_t max_nodes);

/// True when no value of the parsed tree lies more than max_depth containers below the root;
/// measured without recursion.
[[nodiscard]] bool plist_tree_within_depth(plist_t root, int max_depth);

}  // namespace ormavel::logs
