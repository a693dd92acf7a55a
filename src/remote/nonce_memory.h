#pragma once
// The nonces of the texts a run has taken in from phones, so a captured text sent again (by any
// phone) is refused. Two sets that take turns bound the memory; a set is cleared when it becomes
// the current one again.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace ormavel::remote {

inline constexpr std::size_t kNoncesPerSet = 65536;

class NonceMemory {
 public:
  explicit NonceMemory(std::size_t per_set = kNoncesPerSet) : per_set_(per_set) {}

  /// True when the nonce was not seen yet (it is then remembered), false for a repeat.
  bool first_use(std::string_view nonce);

 private:
  const std::size_t per_set_;
  std::mutex mutex_;
  std::unordered_set<std::string> current_;
  std::unordered_set<std::string> previous_;
};

/// The nonce of a sealed text: its first 16 base64 characters (12 bytes) after surrounding white space.
[[nodiscard]] std::string_view nonce_of(std::string_view sealed);

}  // namespace ormavel::remote
