#include "logs/plist_bounds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ormavel::logs {
namespace {

/// Every "<array" and "<dict" in the text, wherever it stands (in a comment, a CDATA section or an
/// attribute too): the parser cannot nest deeper than the containers it could open, and counting
/// them needs no reading of the markup that crafted closing tags could mislead.
std::size_t xml_container_opens(std::string_view text) {
  std::size_t opens = 0;
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    const std::string_view rest = text.substr(at + 1);
    if (rest.starts_with("array") || rest.starts_with("dict")) ++opens;
  }
  return opens;
}

/// The objects of a binary property list as its trailer and offset table describe them.
class BinaryList {
 public:
  explicit BinaryList(std::string_view bytes) : bytes_(bytes) {}

  bool read_trailer() {
    if (bytes_.size() < 8 + 32) return false;
    const std::size_t trailer = bytes_.size() - 32;
    offset_size_ = static_cast<unsigned char>(bytes_[trailer + 6]);
    ref_size_ = static_cast<unsigned char>(bytes_[trailer + 7]);
    const auto count = number(trailer + 8, 8);
    const auto top = number(trailer + 16, 8);
    const auto table = number(trailer + 24, 8);
    if (!count || !top || !table || offset_size_ < 1 || offset_size_ > 8 || ref_size_ < 1 || ref_size_ > 8) return false;
    if (*count == 0 || *top >= *count || *table > trailer || *count > (trailer - *table) / offset_size_) return false;
    count_ = *count;
    top_ = *top;
    table_ = *table;
    return true;
  }

  [[nodiscard]] std::size_t count() const { return count_; }
  [[nodiscard]] std::size_t top() const { return top_; }

  /// The objects a container refers to, or nothing for a leaf; false when it cannot be read or a
  /// dictionary's key is not a text without NUL (the parser's key reader aborts on one).
  bool children(std::size_t object, std::vector<std::size_t>& out) const {
    out.clear();
    const auto head = object_head(object);
    if (!head) return false;
    // Arrays, sets and dictionaries (keys, then values) hold references.
    if (head->type != 0xA && head->type != 0xB && head->type != 0xC && head->type != 0xD) return true;
    const std::uint64_t refs = head->type == 0xD ? head->length * 2 : head->length;
    if (refs > (bytes_.size() - head->body) / ref_size_) return false;
    for (std::uint64_t i = 0; i < refs; ++i) {
      const auto ref = number(head->body + i * ref_size_, ref_size_);
      if (!ref || *ref >= count_) return false;
      if (head->type == 0xD && i < head->length && !is_key_text(*ref)) return false;
      out.push_back(static_cast<std::size_t>(*ref));
    }
    return true;
  }

 private:
  struct Head {
    unsigned type;
    std::uint64_t length;  // entries, bytes or UTF-16 units, by type
    std::size_t body;      // where the object's contents start
  };

  /// The marker of an object and its length, which may follow as an integer object.
  [[nodiscard]] std::optional<Head> object_head(std::size_t object) const {
    const auto offset = number(table_ + object * offset_size_, offset_size_);
    if (!offset || *offset >= bytes_.size()) return std::nullopt;
    const auto marker = static_cast<unsigned char>(bytes_[*offset]);
    Head head{static_cast<unsigned>(marker >> 4), static_cast<std::uint64_t>(marker & 0x0F), *offset + 1};
    const bool sized = (head.type >= 0x4 && head.type <= 0x7) || (head.type >= 0xA && head.type <= 0xD);
    if (sized && head.length == 0x0F) {
      if (head.body >= bytes_.size()) return std::nullopt;
      const auto size_marker = static_cast<unsigned char>(bytes_[head.body]);
      if ((size_marker >> 4) != 0x1 || (size_marker & 0x0F) > 3) return std::nullopt;
      const std::size_t width = std::size_t{1} << (size_marker & 0x0F);
      const auto n = number(head.body + 1, width);
      if (!n) return std::nullopt;
      head.length = *n;
      head.body += 1 + width;
    }
    return head;
  }

  /// An ASCII or UTF-16 text inside the file without a NUL character.
  [[nodiscard]] bool is_key_text(std::uint64_t object) const {
    const auto head = object_head(static_cast<std::size_t>(object));
    if (!head || (head->type != 0x5 && head->type != 0x6)) return false;
    const std::size_t unit = head->type == 0x6 ? 2 : 1;
    if (head->length > (bytes_.size() - head->body) / unit) return false;
    const std::string_view text = bytes_.substr(head->body, static_cast<std::size_t>(head->length) * unit);
    for (std::size_t i = 0; i < text.size(); i += unit)
      if (text[i] == 0 && (unit == 1 || text[i + 1] == 0)) return false;
    return true;
  }

  [[nodiscard]] std::optional<std::uint64_t> number(std::size_t at, std::size_t width) const {
    if (at > bytes_.size() || width > bytes_.size() - at) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[at + i]);
    return value;
  }

  std::string_view bytes_;
  std::size_t offset_size_ = 0;
  std::size_t ref_size_ = 0;
  std::size_t count_ = 0;
  std::size_t top_ = 0;
  std::size_t table_ = 0;
};

/// Depth and expanded size of every object reachable from the top, each object measured once; a
/// reference back into an object being measured (a cycle) is refused.
bool binary_within_bounds(std::string_view bytes, int max_depth, std::size_t max_nodes) {
  BinaryList list(bytes);
  if (!list.read_trailer()) return false;
  enum class State : std::uint8_t { unseen, open, done };
  // Small, as a file may list millions of objects.
  struct Measure {
    State state = State::unseen;
    std::uint8_t depth = 0;
    std::uint32_t nodes = 0;
  };
  std::vector<Measure> measures(list.count());
  struct Frame {
    std::size_t object;
    std::vector<std::size_t> children;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto open = [&](std::size_t object) {
    Frame frame{object, {}};
    if (!list.children(object, frame.children)) return false;
    measures[object].state = State::open;
    stack.push_back(std::move(frame));
    return static_cast<int>(stack.size()) <= max_depth + 1;
  };
  if (!open(list.top())) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.children.size()) {
      const std::size_t child = frame.children[frame.next++];
      if (measures[child].state == State::open) return false;
      if (measures[child].state == State::unseen && !open(child)) return false;
      continue;
    }
    std::size_t nodes = 1;
    int depth = 0;
    for (const std::size_t child : frame.children) {
      depth = std::max(depth, measures[child].depth + 1);
      nodes += measures[child].nodes;
      if (nodes > max_nodes) return false;
    }
    if (depth > max_depth) return false;
    measures[frame.object] = {State::done, static_cast<std::uint8_t>(depth), static_cast<std::uint32_t>(nodes)};
    stack.pop_back();
  }
  return true;
}

}  // namespace

bool plist_within_bounds(std::string_view bytes, int max_depth, std::size_t max_nodes) {
  if (bytes.starts_with("bplist00")) return binary_within_bounds(bytes, max_depth, max_nodes);
  return xml_container_opens(bytes) <= xml_max_containers;
}

bool plist_tree_within_depth(plist_t root, int max_depth) {
  struct Level {
    plist_t node;
    int depth;
  };
  std::vector<Level> pending{{root, 0}};
  while (!pending.empty()) {
    const Level level = pending.back();
    pending.pop_back();
    if (level.depth > max_depth) return false;
    const plist_type type = plist_get_node_type(level.node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
    if (type == PLIST_ARRAY) {
      const std::uint32_t size = plist_array_get_size(level.node);
      for (std::uint32_t i = 0; i < size; ++i) pending.push_back({plist_array_get_item(level.node, i), level.depth + 1});
      continue;
    }
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(level.node, &iter);
    for (;;) {
      char* key = nullptr;
      plist_t value = nullptr;
      plist_dict_next_item(level.node, iter, &key, &value);
      std::free(key);
      if (!value) break;
      pending.push_back({value, level.depth + 1});
    }
    std::free(iter);
  }
  return true;
}

}  // namespace ormavel::logs
