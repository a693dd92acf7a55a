#pragma once
// A folder named on the command line (--open-dir) reaches the page: on the first launch it waits
// in PendingOpenDir until the page takes it; a later launch sends it to the focused window.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/window_host.h"

namespace ormavel::app {

class PendingOpenDir {
 public:
  void put(std::string folder);
  /// Only the first call after a launch gets the folder.
  [[nodiscard]] std::optional<std::string> take();

 private:
  std::mutex mutex_;
  std::optional<std::string> folder_;
};

/// The folder of the first "--open-dir X" or "--open-dir=X" in args (args[0] is scanned too).
[[nodiscard]] std::optional<std::string> parse_open_dir(const std::vector<std::string>& args);

/// args with a relative --open-dir folder made absolute against cwd, the folder the launch started
/// in: a running program that takes them over works in a folder of its own.
[[nodiscard]] std::vector<std::string> with_absolute_open_dir(std::vector<std::string> args,
                                                              const std::filesystem::path& cwd);

void capture_cold_start(const std::vector<std::string>& args, PendingOpenDir& pending);

/// A later launch: its folder goes to the focused window, else "main"; that window is brought
/// forward. When the target window is gone, a new workspace window opens and takes the folder;
/// without a folder another workspace window comes forward, or a new one opens when there is none.
/// new_window_label gives the label for a new window.
void on_second_instance(host::WindowHost& windows, PendingOpenDir& pending, const std::vector<std::string>& args,
                        const std::function<std::string()>& new_window_label);

}  // namespace ormavel::app
