#pragma once
// Which snapshot keys the open windows still use. Every workspace window reports the keys of
// its panes once, some seconds after it opens; panes opened later make themselves known by
// loading or saving their snapshot. A sweep may delete only what no open window holds, and
// only once every open workspace window has reported, so a second window never takes the
// snapshots of the first.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ormavel::logs {

class ScreenKeys {
 public:
  /// A pane of window loaded or saved the snapshot of key.
  void note(const std::string& window, const std::string& key);

  /// Window reports the keys of all its panes (replacing what it reported before). Returns the
  /// keys that every open window holds, or none while an open workspace window has not
  /// reported yet. Windows no longer open are forgotten.
  [[nodiscard]] std::optional<std::set<std::string>> report(const std::string& window, std::set<std::string> keys,
                                                            const std::vector<std::string>& open_windows);

 private:
  struct Window {
    std::set<std::string> keys;
    bool reported = false;
  };
  std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

/// "main" and "w<number>": the windows that show a workspace (the toast window does not).
[[nodiscard]] bool is_workspace_window(const std::string& label);

}  // namespace ormavel::logs
