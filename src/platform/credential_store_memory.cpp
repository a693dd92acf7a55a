#include "platform/credential_store.h"

namespace ormavel::platform {

CredentialRead MemoryCredentialStore::read(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (read_failure_) return {CredentialRead::State::unavailable, {}, *read_failure_};
  auto found = entries_.find({service, account});
  if (found == entries_.end()) return {CredentialRead::State::missing, {}, {}};
  return {CredentialRead::State::value, found->second, {}};
}

std::optional<std::string> MemoryCredentialStore::write(const std::string& service, const std::string& account,
                                                        const std::string& secret) {
  std::lock_guard lock(mutex_);
  if (write_failure_) return write_failure_;
  entries_[{service, account}] = secret;
  return std::nullopt;
}

std::optional<std::string> MemoryCredentialStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (remove_failure_) return remove_failure_;
  entries_.erase({service, account});
  return std::nullopt;
}

void MemoryCredentialStore::fail_reads(std::optional<std::string> cause) {
  std::lock_guard lock(mutex_);
  read_failure_ = std::move(cause);
}

void MemoryCredentialStore::fail_writes(std::optional<std::string> cause) {
  std::lock_guard lock(mutex_);
  write_failure_ = std::move(cause);
}

void MemoryCredentialStore::fail_removes(std::optional<std::string> cause) {
  std::lock_guard lock(mutex_);
  remove_failure_ = std::move(cause);
}

}  // namespace ormavel::platform
