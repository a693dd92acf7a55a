#include "logs/seen_lines.h"

#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace ormavel::logs {
namespace {

constexpr std::size_t kFirstHomes = 1024;
/// Free slots kept past the last key at each growth, for the keys pushed beyond the last home.
constexpr std::size_t kSpare = 64;

constexpr bool is_free(const SeenLines::Key& slot) { return (slot.high | slot.low) == 0; }

/// The top bits scaled to the homes: ascending keys have ascending homes.
std::size_t home(const SeenLines::Key& key, std::size_t homes) {
  return static_cast<std::size_t>((static_cast<unsigned __int128>(key.high) * homes) >> 64);
}

/// Memory that grows without a copy: the kernel moves the pages, so growing never holds the
/// old table beside the new one. The added part reads as zero, that is, free slots.
SeenLines::Key* map_slots(SeenLines::Key* old, std::size_t old_length, std::size_t length) {
  const std::size_t bytes = length * sizeof(SeenLines::Key);
  void* memory = old ? ::mremap(old, old_length * sizeof(SeenLines::Key), bytes, MREMAP_MAYMOVE)
                     : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  // Every new line lands in a random place of a table of tens of MiB: with huge pages, where
  // the system offers them, those accesses miss the address cache far less.
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  return static_cast<SeenLines::Key*>(memory);
}

}  // namespace

SeenLines::SeenLines() { grow(kFirstHomes); }

SeenLines::~SeenLines() { ::munmap(slots_, length_ * sizeof(Key)); }

SeenLines::Key SeenLines::key(std::string_view line) {
  const XXH128_hash_t hash = XXH3_128bits(line.data(), line.size());
  return {hash.high64, hash.low64};
}

void SeenLines::prefetch(const Key& key) const { __builtin_prefetch(slots_ + home(key, homes_)); }

bool SeenLines::seen_before(Key key) {
  if (is_free(key)) key.low = 1;  // the one key that would read as a free slot
  for (;;) {
    std::size_t at = home(key, homes_);
    while (!is_free(slots_[at]) && slots_[at] < key) ++at;
    if (slots_[at] == key) return true;
    std::size_t free = at;
    while (!is_free(slots_[free])) ++free;  // ends: the last slot is always free
    if ((count_ + 1) * 4 > homes_ * 3) {
      grow(homes_ * 2);  // few growths: each one reads and writes the whole table
      continue;
    }
    if (free + 1 == length_) {
      grow(homes_);  // only more room past the last home
      continue;
    }
    std::memmove(slots_ + at + 1, slots_ + at, (free - at) * sizeof(Key));
    slots_[at] = key;
    ++count_;
    return false;
  }
}

void SeenLines::grow(std::size_t homes) {
  // Where the keys will stand: each at its new home or right after the key before it.
  std::size_t end = 0;
  for (std::size_t i = 0; i < length_; ++i)
    if (!is_free(slots_[i])) end = std::max(home(slots_[i], homes), end) + 1;
  // Room past the last home grows with what stands there already, so that keys crowding at
  // the top of the order cost a few growths, not one per kSpare keys.
  const std::size_t past_homes = end > homes ? end - homes : 0;
  const std::size_t length = std::max({homes, end, length_}) + kSpare + past_homes;
  slots_ = map_slots(slots_, length_, length);

  if (homes != homes_) {
    // In place: gather the keys at the far end in their order, then place them from the front.
    // A key is never placed past where it was gathered (the table reaches past the last one
    // placed), so the keys still waiting are never overwritten.
    std::size_t gathered = length;
    for (std::size_t i = length_; i-- > 0;)
      if (!is_free(slots_[i])) slots_[--gathered] = slots_[i];
    std::fill(slots_, slots_ + gathered, Key{});
    std::size_t next = 0;
    for (std::size_t i = gathered; i < length; ++i) {
      const Key key = std::exchange(slots_[i], Key{});
      const std::size_t at = std::max(home(key, homes), next);
      slots_[at] = key;
      next = at + 1;
    }
  }
  homes_ = homes;
  length_ = length;
}

}  // namespace ormavel::logs
