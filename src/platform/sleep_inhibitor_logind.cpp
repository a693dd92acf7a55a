#include "platform/sleep_inhibitor_logind.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "base/owned_fd.h"
#include "platform/notice_once.h"

namespace ormavel::platform {
namespace {

/// What gtk_application_inhibit's suspend flag stands for: no suspend, idle or asked for.
constexpr const char* kWhat = "sleep";
/// A logind that does not answer must not hold a release (or the program's exit) for long.
constexpr int kCallTimeoutMs = 10'000;

class LogindSleepInhibitor : public SleepInhibitor {
 public:
  LogindSleepInhibitor() : worker_([this] { run(); }) {}

  ~LogindSleepInhibitor() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
  }

  void hold() override { queue(true); }
  void release() override { queue(false); }

 private:
  void queue(bool hold) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(hold);
    }
    wake_.notify_one();
  }

  void run() {
    for (;;) {
      bool hold = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
        // What was asked before the end is still done, so the last word stands.
        if (requests_.empty()) return;
        hold = requests_.front();
        requests_.pop_front();
      }
      if (hold) held_ = take();
      else held_.reset();
    }
  }

  /// The descriptor logind keeps the inhibitor for; invalid when it refused or is absent.
  base::OwnedFd take() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    GUnixFDList* fds = nullptr;
    GVariant* reply = nullptr;
    if (bus) {
      // The system bus restarting must not end the program.
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      reply = g_dbus_connection_call_with_unix_fd_list_sync(
          bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
          g_variant_new("(ssss)", kWhat, "Ormavel", "iPhone connected", "block"), G_VARIANT_TYPE("(h)"),
          G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &fds, nullptr, &error);
      g_object_unref(bus);
    }
    base::OwnedFd held;
    if (reply) {
      gint32 index = -1;
      g_variant_get(reply, "(h)", &index);
      // The reply is outside input: its index must name a descriptor it carries.
      if (fds && index >= 0 && index < g_unix_fd_list_get_length(fds))
        held = base::OwnedFd(g_unix_fd_list_get(fds, index, &error));
      else
        notice_.say("[awake] logind の答えに記述子がありません");
      g_variant_unref(reply);
    }
    if (fds) g_object_unref(fds);
    if (error) {
      notice_.say(std::string("[awake] logind にスリープ止めを頼めません: ") + error->message);
      g_error_free(error);
    }
    return held;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<bool> requests_;
  bool stopping_ = false;
  base::OwnedFd held_;  ///< touched only on the worker
  NoticeOnce notice_;
  std::thread worker_;  // last: starts once everything it uses exists
};

}  // namespace

std::unique_ptr<SleepInhibitor> make_logind_sleep_inhibitor() { return std::make_unique<LogindSleepInhibitor>(); }

}  // namespace ormavel::platform
