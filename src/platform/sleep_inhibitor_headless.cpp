// Build without the desktop window: logind holds the machine awake.
#include "platform/sleep_inhibitor.h"
#include "platform/sleep_inhibitor_logind.h"

namespace ormavel::platform {

std::unique_ptr<SleepInhibitor> make_sleep_inhibitor() { return make_logind_sleep_inhibitor(); }

}  // namespace ormavel::platform
