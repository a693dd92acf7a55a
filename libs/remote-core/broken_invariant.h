#pragma once
#include <string_view>

namespace ormavel_remote_core {

/// Stops the program on a failure that fixed sizes rule out, naming the broken assumption.
/// The text must never hold a secret.
[[noreturn]] void broken_invariant(std::string_view text);

}  // namespace ormavel_remote_core
