/*
 * Guards the updater's state with one mutex and hands out copies, so callers can use a source or
 * offer during a long download without holding the lock.
 */
#include "update/update_service.h"

namespace ormavel::update {

void UpdateService::configure(UpdateSource source, std::optional<std::filesystem::path> prefix) {
  std::lock_guard lock(mutex_);
  source_ = std::move(source);
  prefix_ = std::move(prefix);
}

UpdateSource UpdateService::source() const {
  std::lock_guard lock(mutex_);
  return source_;
}

std::optional<std::filesystem::path> UpdateService::prefix() const {
  std::lock_guard lock(mutex_);
  return prefix_;
}

void UpdateService::keep_offer(Manifest offer) {
  std::lock_guard lock(mutex_);
  offer_ = std::move(offer);
}

std::optional<Manifest> UpdateService::offer() const {
  std::lock_guard lock(mutex_);
  return offer_;
}

bool UpdateService::begin_install() {
  std::lock_guard lock(mutex_);
  // Refusing once stopping_ is set means no new install can start while shut_down waits.
  if (installing_ || stopping_) return false;
  installing_ = true;
  return true;
}

void UpdateService::end_install() {
  std::lock_guard lock(mutex_);
  installing_ = false;
  // Notified under the lock, so shut_down cannot return before this call is done with ended_.
  ended_.notify_all();
}

bool UpdateService::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void UpdateService::shut_down() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  ended_.wait(lock, [this] { return !installing_; });
}

}  // namespace ormavel::update
