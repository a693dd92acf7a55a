#pragma once
// The lines a day's cleaning has already written, kept as 64-bit hashes in two bounded
// generations: memory stays flat however long the day is, and a repeat is still caught when
// at most kGenerationSize other distinct lines came between.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ormavel::logs {

class SeenLines {
 public:
  static constexpr std::size_t kGenerationSize = std::size_t{1} << 17;

  /// True when line was met before; otherwise remembers it and returns false.
  [[nodiscard]] bool seen_before(std::string_view line);

 private:
  /// Open addressing over hashes, 0 marking a free slot; kept at most half full.
  class HashSet {
   public:
    [[nodiscard]] bool contains(std::uint64_t hash) const;
    void insert(std::uint64_t hash);
    [[nodiscard]] std::size_t size() const { return count_; }

   private:
    [[nodiscard]] std::size_t slot_of(std::uint64_t hash) const;
    void grow();
    std::vector<std::uint64_t> slots_;
    std::size_t count_ = 0;
  };

  HashSet current_;
  HashSet previous_;
};

}  // namespace ormavel::logs
