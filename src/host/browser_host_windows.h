#pragma once
// The windows of the browser host: each window label is the set of open page connections that
// named it. Events go out over those connections; calls come in through on_frame.
#include <glib.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_config.h"
#include "host/invoke_router.h"
#include "host/window_host.h"

namespace ormavel::host {

/// One open page connection, as the transport provides it. Both methods are safe from any thread.
class PageConnection {
 public:
  virtual ~PageConnection() = default;
  /// Queues one text frame.
  virtual void send(std::shared_ptr<const std::string> frame) = 0;
  /// Queues one binary frame, in order with the text frames.
  virtual void send_binary(std::shared_ptr<const std::string> frame) = 0;
  /// Sends what is queued, then closes.
  virtual void close() = 0;
};

class BrowserWindows final : public WindowHost {
 public:
  BrowserWindows(HostConfig& config, GMainLoop* loop, std::uint16_t port, std::string token);

  /// Registers a connection under its window label and page instance; the returned id names it
  /// from now on. Nothing once shutting down.
  [[nodiscard]] std::optional<std::uint64_t> attach(std::string label, std::string page,
                                                    std::weak_ptr<PageConnection> connection);
  void detach(std::uint64_t id);
  /// One text frame from a connection: a call (routed on the main loop), a focus report, or an
  /// acknowledgement of output (handed on at once, on the calling thread).
  void on_frame(std::uint64_t id, std::string_view text);

  /// After the loop has ended: closes every connection and waits, at most `grace`, for them to go.
  void shut_down(std::chrono::milliseconds grace);

  [[nodiscard]] int exit_code() const { return exit_code_; }
  [[nodiscard]] bool restart_requested() const { return restart_; }

  std::vector<std::string> labels() override;
  std::optional<std::string> focused_label() override;
  bool focus(std::string_view label) override;
  bool open_window(std::string_view label) override;
  bool close_window(std::string_view label) override;
  void minimize(std::string_view label) override;
  void toggle_maximize(std::string_view label) override;
  void start_dragging(std::string_view label) override;
  void read_clipboard_text(Clipboard which, ClipboardTextReady done) override;
  void write_clipboard_text(Clipboard which, std::string_view text) override;
  void request_exit(int code) override;
  void request_restart() override;
  void resume_exit() override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  void emit_all(std::string_view event, const Json& payload) override;
  /// Only to the owning page's connections, so one tab's flood costs another tab of the window nothing.
  void send_output(std::string_view label, std::string_view page, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override;

 private:
  struct Entry {
    std::string label;
    std::string page;
    std::weak_ptr<PageConnection> connection;
  };
  /// A page instance that lost its last connection, waiting for it to come back.
  struct Away {
    BrowserWindows* windows;
    std::string label;
    std::string page;
  };
  static gboolean on_grace_over(gpointer away);
  /// On the main loop: ends what the page owned unless it came back, then the window if it is gone.
  void grace_over(const Away& away);
  using Pick = std::function<bool(const Entry&)>;

  [[nodiscard]] std::vector<std::shared_ptr<PageConnection>> connections_locked(const Pick& pick);
  void send_to(const Pick& pick, std::string frame, bool binary = false);
  [[nodiscard]] bool has_label_locked(std::string_view label) const;
  [[nodiscard]] bool has_page_locked(std::string_view label, std::string_view page) const;
  void end_run(int code, bool restart);
  /// While an exit is held: looks again until it goes on or is turned down.
  void watch_held_exit(int code);
  static gboolean check_held_exit(gpointer self);

  HostConfig& config_;
  GMainLoop* loop_;
  std::uint16_t port_;
  std::string token_;
  InvokeRouter router_;

  std::mutex mutex_;
  std::condition_variable drained_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_id_ = 1;
  std::optional<std::uint64_t> focused_;
  std::array<std::optional<std::string>, 2> clipboards_;  // by Clipboard
  bool stopping_ = false;
  std::map<std::string, int> away_pages_;  // per label, pages within their grace
  std::vector<guint> grace_timers_;

  // Main loop only.
  int exit_code_ = 0;
  bool restart_ = false;
  int held_code_ = 0;
  guint held_watch_ = 0;
};

}  // namespace ormavel::host
