#pragma once
// Tests stand in for the running main loop: work posted to it runs when they drain it.
#include <glib.h>

namespace ormavel::host::testing {

/// Runs everything queued on the main loop, including work queued by that work.
inline void drain_main_loop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace ormavel::host::testing
