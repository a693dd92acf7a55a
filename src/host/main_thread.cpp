#include "host/main_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace ormavel::host {
namespace {
std::atomic<std::thread::id> main_id{};

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

void bind_main_thread() { main_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> fn) {
  // Always queued (never run at once, even on the main thread), so a caller's current work
  // finishes first and no other thread ever runs it while the loop is not yet running.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_once, new std::function<void()>(std::move(fn)), destroy);
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_once,
                     new std::function<void()>(std::move(fn)), destroy);
}

}  // namespace ormavel::host
