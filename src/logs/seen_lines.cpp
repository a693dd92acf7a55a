#include "logs/seen_lines.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace ormavel::logs {
namespace {

constexpr unsigned kFirstSlotsBits = 10;
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
/// Longer lines get a block of their own, so a block's unused end stays small.
constexpr std::size_t kOwnBlockFrom = kHugePage / 16;

/// Where a hash's probing starts: its top bits, so the slots are in hash order and growing the
/// table writes the new one front to back instead of all over it.
std::size_t home(std::uint64_t hash, unsigned shift) { return static_cast<std::size_t>(hash >> shift); }

std::string_view kept_text(const char* kept) {
  std::size_t size = 0;
  std::memcpy(&size, kept, sizeof size);
  return {kept + sizeof size, size};
}

}  // namespace

template <typename T>
SeenLines::Memory<T> SeenLines::allocate(std::size_t count) {
  std::size_t bytes = count * sizeof(T);
  void* memory = nullptr;
  if (bytes >= kHugePage) {
    // A day of many distinct lines would otherwise spend more time faulting in 4 KiB pages
    // than cleaning; huge pages are used where the system offers them.
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    memory = std::aligned_alloc(kHugePage, bytes);
    if (memory) ::madvise(memory, bytes, MADV_HUGEPAGE);
  } else {
    memory = std::malloc(bytes);
  }
  if (!memory) throw std::bad_alloc();
  return Memory<T>(static_cast<T*>(memory));
}

std::uint64_t SeenLines::text_hash(std::string_view line) { return std::hash<std::string_view>{}(line); }

bool SeenLines::seen_before(std::string_view line) {
  // At most three quarters full: probes stay short, and the table small beside the text.
  if ((count_ + 1) * 4 > slot_count_ * 3) grow();
  const std::uint64_t hash = hash_(line);
  Slot& slot = slot_for(hash, line);
  if (slot.line) return true;
  slot = Slot{keep(line), hash};
  ++count_;
  return false;
}

SeenLines::Slot& SeenLines::slot_for(std::uint64_t hash, std::string_view line) {
  // The table is never full, so this ends at the line or at a free slot.
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t i = home(hash, shift_);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.line || (slot.hash == hash && kept_text(slot.line) == line)) return slot;
  }
}

const char* SeenLines::keep(std::string_view line) {
  const std::size_t size = sizeof(std::size_t) + line.size();
  char* at = nullptr;
  if (size >= kOwnBlockFrom) {
    at = blocks_.emplace_back(allocate<char>(size)).get();
  } else {
    if (size > room_size_) {
      // Small days stay small; long ones get blocks of a huge page.
      block_size_ = std::clamp(block_size_ * 2, kFirstBlock, kHugePage);
      room_ = blocks_.emplace_back(allocate<char>(block_size_)).get();
      room_size_ = block_size_;
    }
    at = room_;
    room_ += size;
    room_size_ -= size;
  }
  const std::size_t length = line.size();
  std::memcpy(at, &length, sizeof length);
  std::memcpy(at + sizeof length, line.data(), line.size());
  return at;
}

void SeenLines::grow() {
  const std::size_t old_count = slot_count_;
  slot_count_ = old_count == 0 ? std::size_t{1} << kFirstSlotsBits : old_count * 2;
  shift_ = old_count == 0 ? 64 - kFirstSlotsBits : shift_ - 1;
  Memory<Slot> old = std::exchange(slots_, allocate<Slot>(slot_count_));
  std::uninitialized_value_construct_n(slots_.get(), slot_count_);
  const std::size_t mask = slot_count_ - 1;
  for (std::size_t from = 0; from < old_count; ++from) {
    const Slot& slot = old[from];
    if (!slot.line) continue;
    std::size_t i = home(slot.hash, shift_);
    while (slots_[i].line) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace ormavel::logs
