#include "logs/seen_lines.h"

#include <functional>
#include <utility>

namespace ormavel::logs {

bool SeenLines::seen_before(std::string_view line) {
  std::uint64_t hash = std::hash<std::string_view>{}(line);
  if (hash == 0) hash = 1;
  if (current_.contains(hash) || previous_.contains(hash)) return true;
  if (current_.size() == kGenerationSize) previous_ = std::exchange(current_, HashSet{});
  current_.insert(hash);
  return false;
}

bool SeenLines::HashSet::contains(std::uint64_t hash) const {
  return !slots_.empty() && slots_[slot_of(hash)] == hash;
}

void SeenLines::HashSet::insert(std::uint64_t hash) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  slots_[slot_of(hash)] = hash;
  ++count_;
}

std::size_t SeenLines::HashSet::slot_of(std::uint64_t hash) const {
  // Linear probing; the table is never full, so this ends at the hash or at a free slot.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
  while (slots_[i] != 0 && slots_[i] != hash) i = (i + 1) & mask;
  return i;
}

void SeenLines::HashSet::grow() {
  const std::size_t size = slots_.empty() ? 1024 : slots_.size() * 2;
  const std::vector<std::uint64_t> old = std::exchange(slots_, std::vector<std::uint64_t>(size, 0));
  for (const std::uint64_t hash : old)
    if (hash != 0) slots_[slot_of(hash)] = hash;
}

}  // namespace ormavel::logs
