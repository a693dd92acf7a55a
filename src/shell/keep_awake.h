#pragma once
// Keeps the machine awake while at least one phone is connected for remote access.
#include <mutex>

#include "platform/sleep_inhibitor.h"

namespace ormavel::shell::awake {

class KeepAwake {
 public:
  explicit KeepAwake(platform::SleepInhibitor& inhibitor) : inhibitor_(inhibitor) {}
  /// Told the number of connected phone clients after each change: the first count above 0
  /// takes one hold, however many clients follow; the next 0 releases it.
  void update(unsigned count);

 private:
  std::mutex mutex_;
  bool held_ = false;
  platform::SleepInhibitor& inhibitor_;
};

/// The process's keep-awake, called by remote access with its client count.
void update(unsigned count);

}  // namespace ormavel::shell::awake
