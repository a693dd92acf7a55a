#pragma once
// Keeps the machine from idle sleep while a phone is connected (the stand-in for the macOS power
// assertion). Calls alternate: hold, release, hold... The caller counts the clients.
#include <memory>

namespace ormavel::platform {

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;
  /// Asks the system not to sleep when idle; returns at once. A refusal is reported on standard error.
  virtual void hold() = 0;
  /// Withdraws the request taken by hold, if the system granted it.
  virtual void release() = 0;
};

[[nodiscard]] std::unique_ptr<SleepInhibitor> make_sleep_inhibitor();

}  // namespace ormavel::platform
