/*
 * Merges the keys noted and reported per window, under one mutex, into the set that must be kept,
 * and withholds that set while an open workspace window has yet to report.
 */
#include "logs/screen_keys.h"

#include <algorithm>

namespace ormavel::logs {

bool is_workspace_window(const std::string& label) {
  if (label == "main") return true;
  return label.size() > 1 && label[0] == 'w' &&
         std::all_of(label.begin() + 1, label.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ScreenKeys::note(const std::string& window, const std::string& key) {
  std::lock_guard lock(mutex_);
  // A window first seen here keeps reported false, so noting a key never stands in for its report.
  windows_[window].keys.insert(key);
}

std::optional<std::set<std::string>> ScreenKeys::report(const std::string& window, std::set<std::string> keys,
                                                        const std::vector<std::string>& open_windows) {
  std::lock_guard lock(mutex_);
  windows_[window] = Window{std::move(keys), true};
  // The reporting window stays even when open_windows does not list it.
  std::erase_if(windows_, [&](const auto& entry) {
    return entry.first != window && std::find(open_windows.begin(), open_windows.end(), entry.first) == open_windows.end();
  });
  for (const std::string& label : open_windows) {
    const auto it = windows_.find(label);
    if (is_workspace_window(label) && (it == windows_.end() || !it->second.reported)) return std::nullopt;
  }
  std::set<std::string> held;
  for (const auto& [label, entry] : windows_) held.insert(entry.keys.begin(), entry.keys.end());
  return held;
}

}  // namespace ormavel::logs
