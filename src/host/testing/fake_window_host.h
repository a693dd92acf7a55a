/*
 * Stands in for real windows, so that a test can see what it was asked for and steer what it
 * reports back. Emitted events, focus requests, exits and toast frames land in public fields,
 * while focused, work_area and toast_error are set by the test and returned by the overrides. The
 * mutex covers the events and the output pages; the other fields are used without it and suit a
 * single thread.
 */
#pragma once
// A WindowHost for tests: records what the core asks of the windows.
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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
  // labels() returns this list as it stands, so a test can arrange windows by editing it.
  std::vector<std::string> open{"main"};
  std::optional<std::string> focused;
  // Indexed by the enum's number, so Clipboard values must be 0 or 1.
  std::array<std::optional<std::string>, 2> clipboards;  // by Clipboard
  // Filled under mutex; a test that reads it while other threads emit needs the same lock.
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
  void send_output(std::string_view label, std::string_view page, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    {
      // Released before the base class runs: if that called back into emit_to, which takes the
      // same non-recursive mutex, holding it would deadlock.
      std::lock_guard lock(mutex);
      output_pages_[id].emplace(page);
    }
    WindowHost::send_output(label, page, id, bytes);
  }
  /// The page instances the session's output was sent for.
  std::set<std::string> pages_of_output(std::uint32_t id) {
    std::lock_guard lock(mutex);
    // find, unlike operator[], adds no entry for an id that had no output.
    const auto it = output_pages_.find(id);
    return it == output_pages_.end() ? std::set<std::string>{} : it->second;
  }
  std::vector<std::string> labels() override { return open; }
  std::optional<std::string> focused_label() override { return focused; }
  // Succeeds for a label that is not open too; only the request is recorded.
  bool focus(std::string_view label) override {
    focus_requests.emplace_back(label);
    return true;
  }
  bool open_window(std::string_view label) override {
    open.emplace_back(label);
    return true;
  }
  bool close_window(std::string_view label) override {
    // Removes every entry with this label, and closing an unknown one still reports success.
    std::erase(open, std::string(label));
    return true;
  }
  void minimize(std::string_view) override {}
  void toggle_maximize(std::string_view) override {}
  void start_dragging(std::string_view) override {}
  // Calls done before returning, with no value when that clipboard was never filled.
  void read_clipboard_text(Clipboard which, ClipboardTextReady done) override { done(clipboards[static_cast<int>(which)]); }
  void write_clipboard_text(Clipboard which, std::string_view text) override {
    clipboards[static_cast<int>(which)] = std::string(text);
  }
  void request_exit(int code) override { exit_code = code; }
  void request_restart() override { restart_requested = true; }
  // Leaves the same trace as request_exit(0).
  void resume_exit() override { exit_code = 0; }

  // A toast window made on demand; its notices go to the pushing page (the base class's way).
  std::optional<std::string> toast_error;  ///< what making the toast window fails with
  std::optional<ScreenRect> work_area;
  std::optional<ScreenRect> toast_frame;   ///< where the toast window was last shown
  bool toast_hidden = false;

  std::optional<std::string> ensure_toast_window() override {
    // A set error wins, and "toast" is then not added to open.
    if (toast_error) return toast_error;
    // Repeated calls keep a single "toast" entry.
    if (std::find(open.begin(), open.end(), "toast") == open.end()) open.emplace_back("toast");
    return std::nullopt;
  }
  std::optional<ScreenRect> work_area_of(std::string_view) override { return work_area; }
  std::optional<std::string> show_toast(const ScreenRect& frame) override {
    toast_frame = frame;
    toast_hidden = false;
    return std::nullopt;
  }
  void hide_toast() override { toast_hidden = true; }

 private:
  std::map<std::uint32_t, std::set<std::string>> output_pages_;  // guarded by mutex
};

}  // namespace ormavel::host::testing
