/*
 * Assembles the application's settings from compile-time constants, either directly or on a
 * short-lived thread with a larger stack. The caller of the threaded form blocks until the value
 * is ready.
 */
#include "app/app_context.h"

#include <pthread.h>

#include "host/app_identity.h"

namespace ormavel::app {

AppContext build_app_context() {
  // The host and key macros must be string literals: the endpoint is joined from adjacent literals
  // at compile time.
  return AppContext{
      .product_name = std::string(host::kProductName),
      .version = std::string(host::kVersion),
      .identifier = std::string(host::kIdentifier),
      .main_window = {.label = "main", .title = "Ormavel", .width = 980, .height = 640},
      .updater = {.endpoint = "https://" ORMAVEL_UPDATE_HOST "/updates/latest.json", .pubkey = ORMAVEL_UPDATER_PUBKEY},
      .granted_windows = {"main", "toast", "w*"},
      .asset_scope = "$APPDATA/backgrounds/**",
      .plain_notice = {},  // set by the run, which holds the notifier
  };
}

std::optional<AppContext> build_app_context_on_context_thread() {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  struct Job {
    std::optional<AppContext> result;
  } job;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return std::nullopt;
  pthread_attr_setstacksize(&attr, kStack);
  pthread_t thread;
  // The thread writes into job on this stack frame, which stays alive because the join below comes
  // before the return.
  const int rc = pthread_create(
      &thread, &attr,
      [](void* p) -> void* {
        static_cast<Job*>(p)->result = build_app_context();
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::nullopt;
  pthread_join(thread, nullptr);
  return job.result;
}

}  // namespace ormavel::app
