#pragma once
// The lines a day's cleaning has already written, remembered by a 128-bit hash of each (XXH3)
// instead of their text: 16 bytes a line whatever its length, in a table kept between 37 and
// 75 % full. Two different lines are taken for one only when their hashes agree: for the
// 10^9 lines of a day of tens of gigabytes that chance is below 10^-20, far below that of a
// disk error.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ormavel::logs {

class SeenLines {
 public:
  struct Key {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    friend auto operator<=>(const Key&, const Key&) = default;
  };

  SeenLines();
  ~SeenLines();
  SeenLines(const SeenLines&) = delete;
  SeenLines& operator=(const SeenLines&) = delete;

  [[nodiscard]] static Key key(std::string_view line);
  /// Starts loading the part of the table where key belongs, so that seen_before(key) after
  /// some other work finds it in the cache instead of waiting for memory.
  void prefetch(const Key& key) const;
  /// True when key was met before; otherwise remembers it and returns false.
  [[nodiscard]] bool seen_before(Key key);

  [[nodiscard]] std::size_t size() const { return count_; }
  /// The memory the table holds.
  [[nodiscard]] std::size_t bytes() const { return length_ * sizeof(Key); }

 private:
  /// Makes the table fit homes homes, in place.
  void grow(std::size_t homes);

  // Ordered linear probing: a key sits at its home or after it, with no free slot between,
  // and the keys stand in ascending order through the whole table. A search stops at the first
  // key not below its own, and the table grows in place (see grow()). There is no wrap-around:
  // slots past the last home take the keys pushed beyond it, and the last slot stays free.
  Key* slots_ = nullptr;
  std::size_t length_ = 0;  // slots
  std::size_t homes_ = 0;   // slots a key's home may be
  std::size_t count_ = 0;
};

}  // namespace ormavel::logs
