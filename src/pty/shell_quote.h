#pragma once
// Words as a shell reads them back: plain ones as they are, others in single quotes, and those
// holding control characters or bytes that are not UTF-8 as $'…' with \xHH escapes.
#include <string>
#include <string_view>

namespace ormavel::pty {

/// A word of letters, digits and _@%+=:,./- unchanged; a word with a control character or a byte
/// that is not UTF-8 as $'…', where those become \xHH and ' and \ are escaped, so a typed-back
/// word never carries a raw carriage return or line-editing key; anything else (the empty word
/// included) in single quotes, each ' written as '\''.
[[nodiscard]] std::string shell_quote(std::string_view word);

}  // namespace ormavel::pty
