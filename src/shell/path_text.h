#pragma once
// Paths as the user types them: surrounding white space dropped, a leading "~" meaning home.
#include <string>
#include <string_view>

namespace ormavel::shell {

/// text without Unicode white space (ASCII blanks, no-break and ideographic spaces...) at either end.
[[nodiscard]] std::string_view trim_white_space(std::string_view text);

/// "~" alone becomes $HOME and "~/rest" becomes $HOME/rest; anything else ("~user/..." too) is
/// returned unchanged, as is every text while HOME is unset or not valid UTF-8.
[[nodiscard]] std::string expand_tilde(std::string_view text);

}  // namespace ormavel::shell
