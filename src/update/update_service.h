#pragma once
// The updater of a run: where it looks, the offer of the last check, and the one install that
// may run at a time (ended before the windows it reports to go away).
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "update/updater.h"

namespace ormavel::update {

class UpdateService {
 public:
  void configure(UpdateSource source, std::optional<std::filesystem::path> prefix);
  [[nodiscard]] UpdateSource source() const;
  /// The folder above the program's bin/, where an update is installed; none when unknown.
  [[nodiscard]] std::optional<std::filesystem::path> prefix() const;

  void keep_offer(Manifest offer);
  [[nodiscard]] std::optional<Manifest> offer() const;

  /// False when an install already runs or the run is ending.
  [[nodiscard]] bool begin_install();
  void end_install();
  /// Whether the run is ending; a running download stops at this.
  [[nodiscard]] bool stopping() const;
  /// Stops a running install and waits for it to end.
  void shut_down();

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  UpdateSource source_;
  std::optional<std::filesystem::path> prefix_;
  std::optional<Manifest> offer_;
  bool installing_ = false;
  bool stopping_ = false;
};

}  // namespace ormavel::update
