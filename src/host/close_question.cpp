/*
 * Builds the text of the close question from the names of the running programs, in English or
 * Japanese.
 */
#include "host/close_question.h"

#include <algorithm>

namespace ormavel::host {

CloseQuestion close_window_question(const std::vector<std::string>& programs, std::string_view lang) {
  std::vector<std::string> names;
  for (const std::string& name : programs) {
    // Names are listed once, in order of first appearance, but the count below covers every
    // terminal: vim, make, vim gives "vim, make" and 3.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  std::string listed;
  for (const std::string& name : names) listed += (listed.empty() ? "" : ", ") + name;
  // An empty list still says 1, and leaves out the line of names.
  const std::string count = std::to_string(std::max<std::size_t>(1, programs.size()));
  if (lang == "en") {
    return {"Close the window?",
            count + " terminal(s) in this window still have work running. Closing it stops them." +
                (listed.empty() ? "" : "\nRunning: " + listed),
            "Cancel", "Close"};
  }
  return {"ウィンドウを閉じますか？",
          "このウィンドウでは " + count + " 個のターミナルで処理が動いています。閉じると、それらは止まります。" +
              (listed.empty() ? "" : "\n実行中: " + listed),
          "キャンセル", "閉じる"};
}

}  // namespace ormavel::host
