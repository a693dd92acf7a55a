#include "host/window_buttons.h"

#include <algorithm>
#include <array>

namespace ormavel::host {
namespace {

constexpr std::array<std::string_view, 3> kButtons = {"close", "minimize", "maximize"};

/// The known buttons of one side's comma-separated items, each only where it first appears.
std::string buttons_of(std::string_view items, std::array<bool, 3>& used, int& count) {
  std::string kept;
  while (!items.empty()) {
    const auto comma = items.find(',');
    const std::string_view item = items.substr(0, comma);
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    const auto known = std::find(kButtons.begin(), kButtons.end(), item);
    if (known == kButtons.end() || used[known - kButtons.begin()]) continue;
    used[known - kButtons.begin()] = true;
    if (!kept.empty()) kept += ',';
    kept += item;
    ++count;
  }
  return kept;
}

}  // namespace

WindowButtons window_buttons(std::string_view decoration_layout) {
  WindowButtons result;
  std::array<bool, 3> used{};
  // Without a colon every item is at the start, as GTK reads it.
  const auto colon = decoration_layout.find(':');
  const std::string start = buttons_of(decoration_layout.substr(0, colon), used, result.start);
  const std::string end =
      colon == std::string_view::npos ? std::string() : buttons_of(decoration_layout.substr(colon + 1), used, result.end);
  result.layout = start + ":" + end;
  return result;
}

}  // namespace ormavel::host
