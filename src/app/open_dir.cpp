/*
 * Finds the --open-dir folder in a command line and gets it to a page by one of two routes. On a
 * first launch capture_cold_start stores it in PendingOpenDir until take empties the slot; on a
 * later launch on_second_instance sends it as an event to an open window, or stores it for a new
 * one. find_open_dir alone knows the two spellings of the option, and both parsing and rewriting
 * work from the position it returns.
 */
#include "app/open_dir.h"

#include <algorithm>

namespace ormavel::app {

// There is one slot: a second put before a take replaces the earlier folder.
void PendingOpenDir::put(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
}

std::optional<std::string> PendingOpenDir::take() {
  std::lock_guard lock(mutex_);
  // Reading and clearing happen under one lock, so two callers cannot both get the folder.
  return std::exchange(folder_, std::nullopt);
}

namespace {

/// Where the folder of the first "--open-dir X" or "--open-dir=X" sits: args[index] from offset.
struct FolderAt {
  std::size_t index;
  std::size_t offset;
};

std::optional<FolderAt> find_open_dir(const std::vector<std::string>& args) {
  constexpr std::string_view flag = "--open-dir";
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == flag) {
      // A missing or empty separate value ends the search; a later --open-dir=X is not tried.
      if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
      return FolderAt{i + 1, 0};
    }
    // At least one character must follow the "=", so a bare "--open-dir=" is passed over and the
    // search goes on. The flag has 10 characters, so the folder starts at offset 11; testing for
    // "=" at index 10 keeps out longer names such as --open-directory.
    if (a.size() > flag.size() + 1 && a.starts_with(flag) && a[flag.size()] == '=') return FolderAt{i, flag.size() + 1};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_open_dir(const std::vector<std::string>& args) {
  const auto at = find_open_dir(args);
  if (!at) return std::nullopt;
  return args[at->index].substr(at->offset);
}

std::vector<std::string> with_absolute_open_dir(std::vector<std::string> args, const std::filesystem::path& cwd) {
  if (const auto at = find_open_dir(args)) {
    std::string& arg = args[at->index];
    const std::filesystem::path folder = arg.substr(at->offset);
    if (folder.is_relative()) {
      // This works on the text alone: links are not resolved and the folder need not exist. With
      // cwd /home/u/work, "sub dir/../x" becomes /home/u/work/x.
      auto absolute = (cwd / folder).lexically_normal();
      if (!absolute.has_filename()) absolute = absolute.parent_path();  // "." leaves a trailing slash
      // Keeps the "--open-dir=" prefix of the joined form; for a separate value the offset is 0
      // and the whole argument is replaced.
      arg = arg.substr(0, at->offset) + absolute.string();
    }
  }
  return args;
}

void capture_cold_start(const std::vector<std::string>& args, PendingOpenDir& pending) {
  if (auto folder = parse_open_dir(args)) pending.put(std::move(*folder));
}

void on_second_instance(host::WindowHost& windows, PendingOpenDir& pending, const std::vector<std::string>& args,
                        const std::function<std::string()>& new_window_label) {
  // The fallback "main" may itself be closed, so the target is looked up among the open labels
  // before it is used.
  const std::string target = windows.focused_label().value_or("main");
  const auto labels = windows.labels();
  const bool target_open = std::find(labels.begin(), labels.end(), target) != labels.end();
  const auto folder = parse_open_dir(args);

  if (folder && !target_open) {
    // Nobody would hear the event: a new window takes the folder when its page starts.
    pending.put(*folder);
    // The folder is stored before the window opens, so a page that starts at once already finds
    // it.
    windows.open_window(new_window_label());
    return;
  }
  if (folder) windows.emit_to(target, "open-dir", *folder);
  if (target_open) return void(windows.focus(target));
  // A launch always shows a window: another workspace window comes forward, or a new one opens.
  const auto other = std::find_if(labels.begin(), labels.end(), [](const std::string& l) { return l != "toast"; });
  if (other != labels.end()) windows.focus(*other);
  else windows.open_window(new_window_label());
}

}  // namespace ormavel::app
