#pragma once
// The window's own question before it closes while programs run in it, for when its page cannot
// ask (not loaded, ended or hung): the same words as the page's question, in Japanese or English.
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::host {

struct CloseQuestion {
  std::string title;
  std::string message;
  std::string cancel;
  std::string close;
};

/// The question for these programs (one name per terminal), in the page's language: English for
/// "en", else Japanese, as the application menu.
[[nodiscard]] CloseQuestion close_window_question(const std::vector<std::string>& programs, std::string_view lang);

}  // namespace ormavel::host
