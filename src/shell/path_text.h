#pragma once
// Paths as the user types them: a leading "~" means home.
#include <string>
#include <string_view>

namespace ormavel::shell {

/// "~" alone becomes $HOME and "~/rest" becomes $HOME/rest; anything else ("~user/..." too) is
/// returned unchanged, as is every text while HOME is unset or not valid UTF-8.
[[nodiscard]] std::string expand_tilde(std::string_view text);

}  // namespace ormavel::shell
