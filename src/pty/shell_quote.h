#pragma once
// Words as a POSIX shell reads them back: plain ones as they are, others in single quotes.
#include <string>
#include <string_view>

namespace ormavel::pty {

/// A word of letters, digits and _@%+=:,./- unchanged; anything else (the empty word included)
/// in single quotes, each ' written as '\''.
[[nodiscard]] std::string shell_quote(std::string_view word);

}  // namespace ormavel::pty
