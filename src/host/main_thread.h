#pragma once
// The GLib main loop is the event loop in both the desktop and the browser host:
// every GTK/WebKit call and every synchronous command runs there.
#include <chrono>
#include <functional>
#include <future>
#include <type_traits>

namespace ormavel::host {

/// Marks the calling thread as the main thread; call once before the loop runs.
void bind_main_thread();
[[nodiscard]] bool on_main_thread();

/// Queues fn on the main loop; returns at once. Safe from any thread.
void post_to_main(std::function<void()> fn);

/// Queues fn on the main loop to run once the delay has passed; returns at once. Safe from any thread.
void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> fn);

/// Runs fn on the main loop and waits for its result (inline when already there).
template <typename Fn>
auto call_on_main(Fn fn) -> std::invoke_result_t<Fn> {
  using R = std::invoke_result_t<Fn>;
  if (on_main_thread()) return fn();
  auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
  auto result = task->get_future();
  post_to_main([task] { (*task)(); });
  return result.get();
}

}  // namespace ormavel::host
