#pragma once
#include <string_view>

namespace ormavel_remote_core::crypto {

/// Equality of two secrets (tokens, keys) in time that does not depend on where they differ.
/// Only the lengths, which are not secret, may end the comparison early.
[[nodiscard]] bool secrets_equal(std::string_view a, std::string_view b);

}  // namespace ormavel_remote_core::crypto
