#include "host/app_icon.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "host/main_thread.h"

namespace ormavel::host::app_icon {
namespace fs = std::filesystem;
namespace {

/// The choice. Read wherever the icon is shown; atomic, so any thread may set or read it.
std::atomic<bool> phoenix_chosen{false};

std::string_view label(bool phoenix) { return phoenix ? "火の鳥" : "既定"; }

}  // namespace

bool is_phoenix(std::string_view kind) { return kind == "phoenix"; }

std::string_view icon_name(bool phoenix) { return phoenix ? "com.ormavel.mac-phoenix" : "com.ormavel.mac"; }

std::optional<fs::path> log_file() {
  fs::path base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') base = state;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = fs::path(home) / ".local/state";
  else return std::nullopt;
  return base / "ormavel" / "Ormavel-icon.log";
}

void log(std::string_view message) {
  const auto file = log_file();
  if (!file) return;
  const std::time_t now = std::time(nullptr);
  const std::string line = std::to_string(now > 0 ? now : 0) + " " + std::string(message) + "\n";
  // No O_CREAT for the folder: a missing folder means no log.
  const int fd = ::open(file->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return;
  [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());  // one write: lines never mix
  ::close(fd);
}

std::string shown_message(bool phoenix, const ShownIcon& shown) {
  const std::string size = shown.size ? std::to_string(shown.size->first) + " × " + std::to_string(shown.size->second)
                                      : std::string("None");
  return "適用 " + std::string(label(phoenix)) + " / 反映後の大きさ " + size;
}

void show(WindowHost& windows) {
  const ShownIcon shown = windows.show_app_icon(icon_name(phoenix_chosen.load()));
  switch (shown.outcome) {
    case ShownIcon::Outcome::no_native_windows:
      return;
    case ShownIcon::Outcome::not_found:
      log("画像を作れなかった");
      return;
    case ShownIcon::Outcome::shown:
      // The label as the choice reads now: a later choice may already have replaced it.
      log(shown_message(phoenix_chosen.load(), shown));
      return;
  }
}

void choose(std::string_view kind, WindowHost& windows) {
  phoenix_chosen = is_phoenix(kind);
  log("選び直し: " + std::string(kind));
  post_to_main([&windows] { show(windows); });
  for (const auto delay : kShownAgainAfter) post_to_main_after(delay, [&windows] { show(windows); });
}

void show_at_start(WindowHost& windows) {
  show(windows);
  post_to_main_after(kShownAgainAtStart, [&windows] { show(windows); });
}

}  // namespace ormavel::host::app_icon
