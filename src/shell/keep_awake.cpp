/*
 * Turns a stream of client counts into single hold and release calls, acting only when the count
 * moves between zero and non-zero.
 */
#include "shell/keep_awake.h"

#include <memory>

namespace ormavel::shell::awake {

void KeepAwake::update(unsigned count) {
  // Covers the test of held_ and the call together, so concurrent updates cannot both take a hold.
  std::lock_guard lock(mutex_);
  if (count > 0 && !held_) inhibitor_.hold();
  if (count == 0 && held_) inhibitor_.release();
  held_ = count > 0;
}

void update(unsigned count) {
  static const std::unique_ptr<platform::SleepInhibitor> inhibitor = platform::make_sleep_inhibitor();
  static KeepAwake process_wide(*inhibitor);
  process_wide.update(count);
}

}  // namespace ormavel::shell::awake
