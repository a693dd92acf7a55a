#pragma once
// The lines a day's cleaning has already written, every one of them, compared by their text:
// a repeat is caught however far back its first showing was, and two lines whose hashes agree
// are still told apart. Each line is kept once, packed into large blocks, so memory follows
// what the cleaning writes out: the text, its length, and a table slot of 16 bytes in a table
// kept at most three quarters full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace ormavel::logs {

class SeenLines {
 public:
  using Hash = std::uint64_t (*)(std::string_view);

  /// hash is replaceable so that tests can make every line collide.
  explicit SeenLines(Hash hash = text_hash) : hash_(hash) {}

  /// True when line was met before; otherwise remembers it and returns false.
  [[nodiscard]] bool seen_before(std::string_view line);

  static std::uint64_t text_hash(std::string_view line);

 private:
  /// A kept line: its length (std::size_t, unaligned) followed by its bytes.
  struct Slot {
    const char* line = nullptr;  // nullptr: free
    std::uint64_t hash = 0;
  };
  struct Free {
    void operator()(void* memory) const noexcept { std::free(memory); }
  };
  template <typename T>
  using Memory = std::unique_ptr<T[], Free>;

  template <typename T>
  [[nodiscard]] static Memory<T> allocate(std::size_t count);
  /// The slot holding line, or the free slot where it belongs.
  [[nodiscard]] Slot& slot_for(std::uint64_t hash, std::string_view line);
  [[nodiscard]] const char* keep(std::string_view line);
  void grow();

  Hash hash_;
  Memory<Slot> slots_;  // open addressing, linear probing
  std::size_t slot_count_ = 0;
  unsigned shift_ = 64;  // 64 - log2(slot_count_)
  std::size_t count_ = 0;
  std::vector<Memory<char>> blocks_;
  std::size_t block_size_ = 0;
  char* room_ = nullptr;  // the free end of the last block
  std::size_t room_size_ = 0;
};

}  // namespace ormavel::logs
