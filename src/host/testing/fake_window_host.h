#pragma once
// A WindowHost for tests: records what the core asks of the windows.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/window_host.h"

namespace ormavel::host::testing {

struct EmittedEvent {
  std::string target;  ///< label, or "*" for every window
  std::string event;
  Json payload;
};

class FakeWindowHost : public WindowHost {
 public:
  std::vector<std::string> open{"main"};
  std::optional<std::string> focused;
  std::array<std::optional<std::string>, 2> clipboards;  // by Clipboard
  std::vector<EmittedEvent> events;
  std::vector<std::string> focus_requests;
  std::optional<int> exit_code;
  bool restart_requested = false;
  mutable std::mutex mutex;

  void emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex);
    events.push_back({std::string(label), std::string(event), payload});
  }
  void emit_all(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex);
    events.push_back({"*", std::string(event), payload});
  }
  std::vector<std::string> labels() override { return open; }
  std::optional<std::string> focused_label() override { return focused; }
  bool focus(std::string_view label) override {
    focus_requests.emplace_back(label);
    return true;
  }
  bool open_window(std::string_view label) override {
    open.emplace_back(label);
    return true;
  }
  bool close_window(std::string_view label) override {
    std::erase(open, std::string(label));
    return true;
  }
  void minimize(std::string_view) override {}
  void toggle_maximize(std::string_view) override {}
  void start_dragging(std::string_view) override {}
  void read_clipboard_text(Clipboard which, ClipboardTextReady done) override { done(clipboards[static_cast<int>(which)]); }
  void write_clipboard_text(Clipboard which, std::string_view text) override {
    clipboards[static_cast<int>(which)] = std::string(text);
  }
  void request_exit(int code) override { exit_code = code; }
  void request_restart() override { restart_requested = true; }
  void resume_exit() override { exit_code = 0; }
};

}  // namespace ormavel::host::testing
