#pragma once
// Keep-awake where no GtkApplication runs (browser mode): a "sleep" block inhibitor from logind on
// the system bus, held as the descriptor logind returns and released by closing it.
#include <memory>

#include "platform/sleep_inhibitor.h"

namespace ormavel::platform {

/// Calls logind on a thread of its own, in the order hold and release were called.
[[nodiscard]] std::unique_ptr<SleepInhibitor> make_logind_sleep_inhibitor();

}  // namespace ormavel::platform
