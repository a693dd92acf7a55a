#pragma once
// The user's secrets (keys, tokens), one entry per service and account, kept in the desktop's
// Secret Service; an in-memory store with failure switches stands in for it in tests.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace ormavel::platform {

struct CredentialRead {
  enum class State { value, missing, unavailable } state = State::missing;
  std::string value;  ///< the secret when state is value
  std::string cause;  ///< why the store could not be read when state is unavailable
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  [[nodiscard]] virtual CredentialRead read(const std::string& service, const std::string& account) = 0;
  /// Replaces any earlier secret of the entry. Nullopt on success, else the cause.
  [[nodiscard]] virtual std::optional<std::string> write(const std::string& service, const std::string& account,
                                                         const std::string& secret) = 0;
  /// Removing an entry that does not exist succeeds. Nullopt on success, else the cause.
  [[nodiscard]] virtual std::optional<std::string> remove(const std::string& service, const std::string& account) = 0;
};

/// The Secret Service through libsecret. Its calls block on D-Bus: never call them on the GTK
/// main thread.
[[nodiscard]] std::shared_ptr<CredentialStore> make_secret_service_store();

class MemoryCredentialStore : public CredentialStore {
 public:
  CredentialRead read(const std::string& service, const std::string& account) override;
  std::optional<std::string> write(const std::string& service, const std::string& account,
                                   const std::string& secret) override;
  std::optional<std::string> remove(const std::string& service, const std::string& account) override;

  /// Set a cause to make every later call of that kind fail with it; nullopt to work again.
  void fail_reads(std::optional<std::string> cause);
  void fail_writes(std::optional<std::string> cause);
  void fail_removes(std::optional<std::string> cause);

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
  std::optional<std::string> read_failure_;
  std::optional<std::string> write_failure_;
  std::optional<std::string> remove_failure_;
};

}  // namespace ormavel::platform
