#pragma once
// The nonces of the texts taken in from phones, so a captured text sent again (by any phone) is
// refused. Two sets that take turns bound the memory; a set is cleared when it becomes the current
// one again. Kept in a file of the pairing's folder, a text recorded before a restart is refused
// after it too.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/owned_fd.h"

namespace ormavel::remote {

inline constexpr std::size_t kNoncesPerSet = 65536;

class NonceMemory {
 public:
  explicit NonceMemory(std::size_t per_set = kNoncesPerSet) : per_set_(per_set) {}
  /// Starts from what the file holds (one nonce a line; a link or anything unreadable counts as
  /// empty) and adds each new nonce to it before it is taken; the file is readable by the user alone.
  explicit NonceMemory(std::filesystem::path file, std::size_t per_set = kNoncesPerSet);

  /// True when the nonce was not seen yet (it is then remembered), false for a repeat.
  bool first_use(std::string_view nonce);

 private:
  /// Remembers without touching the file; true when the current set was turned over.
  bool insert(const std::string& nonce);
  /// Writes the sets afresh and opens the file for adding.
  void rewrite();

  const std::size_t per_set_;
  std::mutex mutex_;
  std::unordered_set<std::string> current_;
  std::unordered_set<std::string> previous_;
  std::optional<std::filesystem::path> file_;
  base::OwnedFd appender_;
};

/// The nonce of a sealed text: its first 16 base64 characters (12 bytes) after surrounding white space.
[[nodiscard]] std::string_view nonce_of(std::string_view sealed);

}  // namespace ormavel::remote
