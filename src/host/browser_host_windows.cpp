/*
 * Keeps the table of connected pages and carries frames, window events and exit requests between
 * them and the host. Connections enter through attach, feed text to on_frame and leave through
 * detach; several may share one label, and a window counts as gone when the last has left. mutex_
 * guards the table, focus, away counts and clipboards, and is released before connections or host
 * callbacks are called. Timers and exit state are used without it, from posted tasks, main loop
 * callbacks and shut_down, so shut_down belongs on the main loop's thread.
 */
#include "host/browser_host_windows.h"

#include <iostream>
#include <set>
#include <utility>

#include "host/browser_host_access.h"
#include "host/browser_host_frames.h"
#include "host/main_thread.h"

namespace ormavel::host {
namespace {

/// How often a held exit is looked at again.
constexpr std::chrono::milliseconds kHeldExitCheck{200};

}  // namespace

BrowserWindows::BrowserWindows(HostConfig& config, GMainLoop* loop, std::uint16_t port, std::string token)
    : config_(config), loop_(loop), port_(port), token_(std::move(token)), router_(*this, config.commands, config.context) {}

std::optional<std::uint64_t> BrowserWindows::attach(std::string label, std::string page,
                                                    std::weak_ptr<PageConnection> connection) {
  std::lock_guard lock(mutex_);
  // Once shut_down has begun nothing may join, or its wait for an empty table could be prolonged
  // by new pages.
  if (stopping_) return std::nullopt;
  const auto id = next_id_++;
  entries_.emplace(id, Entry{std::move(label), std::move(page), std::move(connection)});
  return id;
}

void BrowserWindows::detach(std::uint64_t id) {
  std::string label, page;
  bool label_gone = false, page_gone = false;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    // A second detach for the same id does nothing.
    if (it == entries_.end()) return;
    // Both names are moved out because they are needed after the entry is erased.
    label = std::move(it->second.label);
    page = std::move(it->second.page);
    entries_.erase(it);
    if (focused_ == id) focused_.reset();
    // These look at what remains, so they must follow the erase.
    label_gone = !has_label_locked(label);
    page_gone = !page.empty() && !has_page_locked(label, page) && !stopping_;
    // Counts the timer about to be posted. While the count stands, the label is not reported as
    // destroyed.
    if (page_gone) ++away_pages_[label];
    drained_.notify_all();
  }
  if (page_gone) {
    // A page that reloads or reconnects within the grace keeps what it owned.
    post_to_main([this, away = Away{this, label, page}] {
      {
        std::lock_guard lock(mutex_);
        // shut_down may have run since this was posted; a timer added now would miss its removal
        // of the pending ones.
        if (stopping_) return;
      }
      // GLib calls the deleter when the source ends, whether it fired or was removed, so the Away
      // copy is freed either way.
      grace_timers_.push_back(g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(config_.page_grace.count()),
                                                 on_grace_over, new Away(away),
                                                 [](gpointer data) { delete static_cast<Away*>(data); }));
    });
  } else if (label_gone && config_.on_window_destroyed) {
    post_to_main([this, label] {
      {
        std::lock_guard lock(mutex_);
        // Looked at again because a page may have attached meanwhile. If one with this label is
        // away, its timer makes the report instead.
        if (has_label_locked(label) || away_pages_.contains(label)) return;
      }
      config_.on_window_destroyed(*this, label);
    });
  }
}

gboolean BrowserWindows::on_grace_over(gpointer data) {
  const auto& away = *static_cast<Away*>(data);
  // The source ends with this call, so its id has to leave the list before shut_down could try to
  // remove it.
  std::erase(away.windows->grace_timers_, g_source_get_id(g_main_current_source()));
  away.windows->grace_over(away);
  return G_SOURCE_REMOVE;
}

void BrowserWindows::grace_over(const Away& away) {
  bool back, label_gone;
  {
    std::lock_guard lock(mutex_);
    // With two pages of "w2" away the count is 2. The first timer lowers it to 1 and the window
    // stays; the second erases it, and the window is reported destroyed if no page is connected.
    if (--away_pages_[away.label] == 0) away_pages_.erase(away.label);
    back = has_page_locked(away.label, away.page);
    label_gone = !has_label_locked(away.label) && !away_pages_.contains(away.label);
  }
  // The page is reported before its window, and both calls run without the lock so that they can
  // use this object.
  if (!back && config_.on_page_closed) config_.on_page_closed(*this, away.label, away.page);
  if (label_gone && config_.on_window_destroyed) config_.on_window_destroyed(*this, away.label);
}

// Copies what it needs from the entry under the lock, then parses and acts without it. Calls and
// focus events are posted to the main loop, while acknowledgements and pings are handled at once
// on the calling thread.
void BrowserWindows::on_frame(std::uint64_t id, std::string_view text) {
  std::string label;
  std::weak_ptr<PageConnection> connection;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    label = it->second.label;
    connection = it->second.connection;
  }
  // Holds the connection weakly: a late reply does not keep a closed one alive and is dropped.
  auto reply = [connection](std::string frame) {
    if (auto open = connection.lock()) open->send(std::make_shared<const std::string>(std::move(frame)));
  };

  auto frame = parse_page_frame(text);
  if (auto* call = std::get_if<PageCall>(&frame)) {
    // The reply goes to the calling connection even when it settles after this host object is gone.
    Responder responder([reply, call_id = call->id](bool ok, Json value) { reply(reply_frame(call_id, ok, value)); });
    Invoke inv{std::move(call->command), std::move(call->args), std::move(label), std::move(responder)};
    // The lambda is mutable because routing moves the call out of it.
    post_to_main([this, inv = std::move(inv)]() mutable { router_.route(std::move(inv)); });
  } else if (auto* report = std::get_if<FocusReport>(&frame)) {
    {
      std::lock_guard lock(mutex_);
      // Only the connection that holds the focus can clear it. If 5 reports focus before 3 reports
      // losing it, the late report from 3 leaves 5 focused.
      if (report->focused) focused_ = id;
      else if (focused_ == id) focused_.reset();
    }
    if (report->focused && config_.on_window_focused)
      post_to_main([this, label] { config_.on_window_focused(*this, label); });
  } else if (auto* ack = std::get_if<OutputAck>(&frame)) {
    if (config_.on_output_ack) config_.on_output_ack(label, ack->id, ack->bytes);
  } else if (auto* ping = std::get_if<Ping>(&frame)) {
    reply(pong_frame(ping->n));
  } else {
    const auto& bad = std::get<BadFrame>(frame);
    // Without an id the page could not match an error to a call, so the reason is only logged.
    if (!bad.id.is_null()) reply(error_frame(bad.id, bad.reason));
    else std::cerr << "[ormavel] ignored a bridge frame from window " << label << ": " << bad.reason << '\n';
  }
}

// Stops new pages, cancels the timers, closes the connections and waits up to the grace time for
// detach to empty the table. stopping_ is set under the same lock that collects the connections,
// so none can slip in between.
void BrowserWindows::shut_down(std::chrono::milliseconds grace) {
  auto open = [&] {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    return connections_locked([](const Entry&) { return true; });
  }();
  // The run is over: pages away now will not come back to this one.
  for (const guint timer : std::exchange(grace_timers_, {})) g_source_remove(timer);
  if (const guint watch = std::exchange(held_watch_, 0)) g_source_remove(watch);
  // Closed without the lock, since detach needs it to remove the entries.
  for (auto& connection : open) connection->close();
  // Gives up these owning pointers before the wait, so that they do not keep the connections alive
  // through it.
  open.clear();
  std::unique_lock lock(mutex_);
  // When the time runs out it returns with entries still in the table.
  drained_.wait_for(lock, grace, [&] { return entries_.empty(); });
}

std::vector<std::string> BrowserWindows::labels() {
  std::lock_guard lock(mutex_);
  // The set merges connections that share a label and sorts the result.
  std::set<std::string> unique;
  for (const auto& item : entries_) unique.insert(item.second.label);
  return {unique.begin(), unique.end()};
}

std::optional<std::string> BrowserWindows::focused_label() {
  std::lock_guard lock(mutex_);
  if (!focused_) return std::nullopt;
  // at() throws for an unknown id, so this relies on detach resetting focused_ along with the
  // entry.
  return entries_.at(*focused_).label;
}

// A page cannot raise its own browser tab; the answer only says whether the window is open.
bool BrowserWindows::focus(std::string_view label) {
  std::lock_guard lock(mutex_);
  return has_label_locked(label);
}

// The server cannot open a browser tab: it asks a page to open one.
bool BrowserWindows::open_window(std::string_view label) {
  std::shared_ptr<PageConnection> asker;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || has_label_locked(label)) return false;
    // The focused page is asked first, otherwise the first entry in the table.
    std::optional<std::uint64_t> target = focused_;
    if (!target && !entries_.empty()) target = entries_.begin()->first;
    if (target) asker = entries_.at(*target).connection.lock();
  }
  if (!asker) return false;
  // The address carries the token, which the new page needs in order to be admitted.
  Json payload{{"label", label}, {"url", page_url(port_, token_, label)}};
  asker->send(std::make_shared<const std::string>(event_frame("host://open-window", payload)));
  // True means that a page was asked, not that the window has opened.
  return true;
}

// Closes every live connection of the label, but leaves the entries for detach to remove. False
// means there was none to close.
bool BrowserWindows::close_window(std::string_view label) {
  std::vector<std::shared_ptr<PageConnection>> open;
  {
    std::lock_guard lock(mutex_);
    open = connections_locked([&](const Entry& e) { return e.label == label; });
  }
  for (auto& connection : open) connection->close();
  return !open.empty();
}

// A browser tab has no window frame of ours to minimize, maximize or drag.
void BrowserWindows::minimize(std::string_view) {}
void BrowserWindows::toggle_maximize(std::string_view) {}
void BrowserWindows::start_dragging(std::string_view) {}

// Without a display there is no system clipboard; copy and paste stay within this run.
void BrowserWindows::read_clipboard_text(Clipboard which, ClipboardTextReady done) {
  std::optional<std::string> text;
  {
    std::lock_guard lock(mutex_);
    text = clipboards_[static_cast<int>(which)];
  }
  // Called after the lock is released, so the callback may use the clipboard again.
  done(std::move(text));
}

void BrowserWindows::write_clipboard_text(Clipboard which, std::string_view text) {
  std::lock_guard lock(mutex_);
  clipboards_[static_cast<int>(which)] = std::string(text);
}

void BrowserWindows::request_exit(int code) {
  post_to_main([this, code] { end_run(code, false); });
}

void BrowserWindows::request_restart() {
  post_to_main([this] { end_run(0, true); });
}

void BrowserWindows::resume_exit() {
  // restart_ is read when the task runs, so it reflects the latest request handled by then. The
  // hold is asked about again.
  post_to_main([this] { end_run(0, restart_); });
}

void BrowserWindows::end_run(int code, bool restart) {
  // The latest request decides: a held restart is carried out when the exit goes on, unless a
  // plain exit request came after it.
  restart_ = restart;
  if (config_.should_hold_exit && config_.should_hold_exit(*this)) return watch_held_exit(code);
  // Reached only when nothing holds the exit; a held one leaves exit_code_ as it was.
  exit_code_ = code;
  g_main_loop_quit(loop_);
}

void BrowserWindows::watch_held_exit(int code) {
  // The newest code wins even if a watch is already running: held requests with codes 0 and then 3
  // share one timer and end with 3.
  held_code_ = code;
  if (held_watch_ == 0 && config_.held_exit) held_watch_ = g_timeout_add(kHeldExitCheck.count(), check_held_exit, this);
}

gboolean BrowserWindows::check_held_exit(gpointer self) {
  auto& windows = *static_cast<BrowserWindows*>(self);
  // Asks held_exit at each tick. "waits" keeps the timer, "goes_on" quits with the held code
  // without asking should_hold_exit again, and any other answer ends the watch while the run
  // continues.
  const HeldExit state = windows.config_.held_exit(windows);
  if (state == HeldExit::waits) return G_SOURCE_CONTINUE;
  // Cleared because returning G_SOURCE_REMOVE ends the source: a later hold can then start a new
  // watch, and shut_down does not remove a finished one.
  windows.held_watch_ = 0;
  if (state == HeldExit::goes_on) {
    windows.exit_code_ = windows.held_code_;
    g_main_loop_quit(windows.loop_);
  }
  return G_SOURCE_REMOVE;
}

void BrowserWindows::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  send_to([&](const Entry& e) { return e.label == label; }, event_frame(event, payload));
}

void BrowserWindows::emit_all(std::string_view event, const Json& payload) {
  send_to([](const Entry&) { return true; }, event_frame(event, payload));
}

void BrowserWindows::send_output(std::string_view label, std::string_view page, std::uint32_t id,
                                 std::span<const std::uint8_t> bytes) {
  // An empty page name selects all pages of the label.
  send_to([&](const Entry& e) { return e.label == label && (page.empty() || e.page == page); },
          output_frame(id, bytes), true);
}

// The caller must hold mutex_. The returned pointers own their connections, so these stay alive
// after the lock is released; expired ones are skipped.
std::vector<std::shared_ptr<PageConnection>> BrowserWindows::connections_locked(const Pick& pick) {
  std::vector<std::shared_ptr<PageConnection>> picked;
  for (const auto& item : entries_)
    if (pick(item.second))
      if (auto connection = item.second.connection.lock()) picked.push_back(std::move(connection));
  return picked;
}

void BrowserWindows::send_to(const Pick& pick, std::string frame, bool binary) {
  std::vector<std::shared_ptr<PageConnection>> picked;
  {
    std::lock_guard lock(mutex_);
    picked = connections_locked(pick);
  }
  if (picked.empty()) return;
  // The frame is stored once and shared by all receivers, however many there are.
  auto shared = std::make_shared<const std::string>(std::move(frame));
  for (auto& connection : picked) binary ? connection->send_binary(shared) : connection->send(shared);
}

// Needs mutex_ held, like the label check below. The page must match together with its label, so
// the same page id under another label does not count.
bool BrowserWindows::has_page_locked(std::string_view label, std::string_view page) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& e) { return e.second.label == label && e.second.page == page; });
}

bool BrowserWindows::has_label_locked(std::string_view label) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.second.label == label; });
}

}  // namespace ormavel::host
