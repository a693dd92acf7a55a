/*
 * Carries input, sizes, log names and endings to a session, wherever its shell is hosted. The
 * functions in io ask hosting_link first and hand a daemon-hosted session to the daemon; otherwise
 * they look the id up in the manager's table. Slow work stays outside the table's lock: a lookup
 * copies a shared pointer, or takes the session out, and acts on it afterwards. An ended direct
 * session keeps its entry with null child and io, so each function tells "ended", which succeeds
 * quietly, from "unknown".
 */
#include "pty/pty_io.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <system_error>
#include <thread>
#include <utility>

#include "codec/base64.h"
#include "pty/base64_fault.h"
#include "pty/daemon_hosted.h"
#include "pty/daemon_session.h"

namespace ormavel::pty {
namespace {

constexpr std::string_view kNoSuchSession = "セッションが存在しません";

/// The link when the session is daemon-hosted.
DaemonLink* hosting_link(std::uint32_t id) {
  // Null both without a link and for an id the link has no key for; callers then try the direct
  // table.
  auto* link = daemon::LINK.get();
  return link && link->key_of(id) ? link : nullptr;
}

/// The session's terminal side: nothing for an unknown id, a null io for a session that has ended.
std::optional<std::shared_ptr<SessionIo>> find_io(PtyManager& manager, std::uint32_t id) {
  return manager.with_sessions([id](SessionTable& sessions) -> std::optional<std::shared_ptr<SessionIo>> {
    const auto it = sessions.find(id);
    if (it == sessions.end()) return std::nullopt;
    // The copied pointer keeps the terminal side alive for the caller even if release_terminal
    // clears the entry meanwhile.
    return it->second->io;
  });
}

}  // namespace

namespace io {

Failure pty_write(PtyManager& manager, std::uint32_t id, std::string_view data) {
  const auto bytes = codec::base64_decode(data);
  if (!bytes) return "base64デコード失敗: " + describe_base64_fault(data);
  return write_bytes(manager, id, *bytes);
}

Failure write_bytes(PtyManager& manager, std::uint32_t id, std::span<const std::uint8_t> bytes) {
  if (auto* link = hosting_link(id)) return daemon::write(*link, id, bytes);
  const auto io = find_io(manager, id);
  if (!io) return std::string(kNoSuchSession);
  // After the end nothing reads the bytes; outside the table's lock the session's own lock orders its input.
  return *io ? (*io)->write(bytes) : std::nullopt;
}

Failure pty_set_log_name(PtyManager& manager, std::uint32_t id, std::string name) {
  std::shared_ptr<SessionLog> log;
  if (auto* link = hosting_link(id)) {
    // A daemon-hosted session that is gone, or has no log, leaves log null, and the call still
    // succeeds.
    if (const auto session = link->session_of(id)) log = session->log();
  } else {
    const bool known = manager.with_sessions([&](SessionTable& sessions) {
      const auto it = sessions.find(id);
      if (it == sessions.end()) return false;
      log = it->second->log;
      return true;
    });
    if (!known) return std::string(kNoSuchSession);
  }
  if (log) log->set_name(std::move(name));
  return std::nullopt;
}

Failure pty_resize(PtyManager& manager, std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
  // Remote access learns the desktop size even when the resize itself then fails.
  if (auto* observer = manager.observer()) observer->upsert_session(id, std::nullopt, std::pair{cols, rows});
  return resize_raw(manager, id, rows, cols);
}

Failure resize_raw(PtyManager& manager, std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
  // The daemon call takes columns before rows, the reverse of this function's own parameters.
  if (auto* link = hosting_link(id)) return daemon::resize(*link, id, cols, rows);
  // The resize runs under the table's lock, so release_terminal cannot take the child away between
  // the check and its use.
  return manager.with_sessions([&](SessionTable& sessions) -> Failure {
    const auto it = sessions.find(id);
    if (it == sessions.end()) return std::string(kNoSuchSession);
    if (!it->second->child) return std::nullopt;  // ended: no terminal left to size
    if (const int error = it->second->child->resize(cols, rows)) return "リサイズ失敗: " + std::string(std::strerror(error));
    return std::nullopt;
  });
}

Failure pty_kill(PtyManager& manager, std::uint32_t id) {
  if (auto* link = hosting_link(id)) return daemon::close(*link, id);
  // Whoever extracts the entry owns the ending: a second kill of the same id finds nothing and
  // succeeds.
  auto removed = manager.with_sessions([id](SessionTable& sessions) {
    auto node = sessions.extract(id);
    return node ? std::move(node.mapped()) : nullptr;
  });
  if (removed) kill_and_reap(manager, std::move(removed));
  return std::nullopt;
}

}  // namespace io

void kill_and_reap(PtyManager& manager, std::shared_ptr<PtySession> session) {
  // Its pump sends nothing more, and no longer waits for a page that will not acknowledge.
  session->credit->close();
  if (!session->child) return;  // ended and released already
  // Captures a copy, so session is still valid in the catch block when the thread cannot be
  // started.
  auto child_waiter = [session]() mutable {
    session->child->terminate();
    session.reset();
  };
  try {
    manager.threads().start(std::move(child_waiter));
  } catch (const std::system_error& e) {
    std::cerr << "[ormavel] no thread to wait for a killed shell, waiting here: " << e.what() << '\n';
    session->child->terminate();
  }
}

namespace {

void kill_where(PtyManager& manager, const std::function<bool(const PtySession&)>& owned_by) {
  // Matching sessions leave the table in one locked pass. Each pointer is copied before its entry
  // is erased, so no session is destroyed under the lock.
  auto removed = manager.with_sessions([&owned_by](SessionTable& sessions) {
    std::vector<std::shared_ptr<PtySession>> owned;
    std::erase_if(sessions, [&](const auto& entry) {
      if (!owned_by(*entry.second)) return false;
      owned.push_back(entry.second);
      return true;
    });
    return owned;
  });
  for (auto& session : removed) kill_and_reap(manager, std::move(session));
}

}  // namespace

void kill_for_window(PtyManager& manager, std::string_view window_label) {
  kill_where(manager, [window_label](const PtySession& s) { return s.window_label == window_label; });
}

void kill_for_page(PtyManager& manager, std::string_view window_label, std::string_view page) {
  // A page of "" matches the window's sessions that were started without a page, not all of its
  // sessions.
  kill_where(manager, [&](const PtySession& s) { return s.window_label == window_label && s.page == page; });
}

void reap(PtyManager& manager, std::uint32_t id) {
  // 30 attempts 100 ms apart make about 3 s. The lock is free during each sleep, and a shut-down
  // ends the loop early.
  for (int attempt = 0; attempt < 30 && !manager.stopping(); ++attempt) {
    const bool settled = manager.with_sessions([id](SessionTable& sessions) {
      const auto it = sessions.find(id);
      return it == sessions.end() || !it->second->child || it->second->child->try_wait().has_value();
    });
    if (settled) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void release_terminal(PtyManager& manager, std::uint32_t id) {
  std::shared_ptr<PtyProcess> child;
  std::shared_ptr<SessionIo> io;
  manager.with_sessions([&](SessionTable& sessions) {
    if (const auto it = sessions.find(id); it != sessions.end()) {
      // Moved into the outer variables, so the entry turns null under the lock while the
      // destructors run after it.
      child = std::exchange(it->second->child, nullptr);
      io = std::exchange(it->second->io, nullptr);
    }
  });
  // Dropped outside the lock: a shell that outlived its output is ended here, which takes a moment.
}

void grant_output(PtyManager& manager, std::string_view window_label, std::uint32_t id, std::uint64_t bytes) {
  const auto credit = manager.with_sessions([&](SessionTable& sessions) -> std::shared_ptr<OutputCredit> {
    const auto it = sessions.find(id);
    if (it == sessions.end() || it->second->window_label != window_label) return nullptr;
    return it->second->credit;
  });
  // Capped at one full credit before narrowing, so an oversized count from the page can neither
  // overflow size_t nor grant more than that at once.
  if (credit) credit->grant(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kOutputCreditBytes)));
}

}  // namespace ormavel::pty
