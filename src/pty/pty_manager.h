#pragma once
// The table of directly hosted sessions and the counter that numbers every session of a run.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pty/output_credit.h"
#include "pty-core/pty_process.h"
#include "pty/recent_output.h"
#include "pty/session_io.h"
#include "pty/session_log.h"
#include "pty/session_observer.h"
#include "pty/thread_group.h"

namespace ormavel::pty {

/// One directly hosted session: its shell on a terminal, the thread side of that terminal, the
/// window (and, in a browser, the page instance) that gets its events and whose closing ends it,
/// the output that page may still be sent before it acknowledges more, and the latest output for
/// a page that takes the session over. Once the output has ended and the shell is reaped, the
/// entry stays but child and io are null: the terminal and its descriptors are released.
struct PtySession {
  std::shared_ptr<PtyProcess> child;
  std::shared_ptr<SessionIo> io;
  std::string window_label;
  std::string page;             ///< "" outside a browser
  std::string term_session_id;  ///< the pane's key, by which its page takes the session over
  std::string shell;            ///< the shell's name ("bash"), which its pane shows
  std::shared_ptr<OutputCredit> credit = std::make_shared<OutputCredit>();
  std::shared_ptr<RecentOutput> recent = std::make_shared<RecentOutput>();
  std::shared_ptr<SessionLog> log;  ///< null when the session keeps no log
};

using SessionTable = std::map<std::uint32_t, std::shared_ptr<PtySession>>;

class PtyManager {
 public:
  PtyManager() = default;
  PtyManager(const PtyManager&) = delete;
  PtyManager& operator=(const PtyManager&) = delete;
  ~PtyManager() { shut_down(); }

  /// The next session id (the first of a run is 1); ids are never reused.
  [[nodiscard]] std::uint32_t take_next_id();

  /// Runs fn with the table under its lock.
  template <typename Fn>
  decltype(auto) with_sessions(Fn&& fn) {
    std::lock_guard lock(sessions_mutex_);
    return fn(sessions_);
  }

  [[nodiscard]] ThreadGroup& threads() { return threads_; }

  /// Remote access's view of the sessions; set once at start-up, before any session starts.
  void set_observer(std::shared_ptr<SessionObserver> observer) { observer_ = std::move(observer); }
  /// Null when nobody watches.
  [[nodiscard]] SessionObserver* observer() const { return observer_.get(); }

  /// Set once shut_down has begun: the session threads then send nothing more.
  [[nodiscard]] bool stopping() const { return stopping_; }

  /// Ends every session: stops and joins the session threads, then ends and reaps every shell.
  /// No event is sent after it returns.
  void shut_down();

 private:
  std::mutex next_id_mutex_;
  std::uint32_t next_id_ = 0;
  std::mutex sessions_mutex_;
  SessionTable sessions_;
  std::atomic<bool> stopping_{false};
  std::shared_ptr<SessionObserver> observer_;
  ThreadGroup threads_;
};

}  // namespace ormavel::pty
