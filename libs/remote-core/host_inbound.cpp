#include "remote-core/host_inbound.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace ormavel_remote_core::relay {
namespace {

using nlohmann::json;

// Reads the frame as it streams past, so duplicate members and value kinds can be judged exactly
// (a parsed json object would already have merged duplicates) and no tree is built per frame.
class InboundReader final : public nlohmann::json_sax<json> {
 public:
  [[nodiscard]] std::optional<HostInbound> result() const {
    if (!complete_) return std::nullopt;
    return frame_;
  }

  bool null() override {
    return take(Kind::null, [](Slot) {});
  }
  bool boolean(bool) override {
    return take(Kind::other, [](Slot) {});
  }
  bool number_integer(number_integer_t value) override {
    // Only negative numbers (and -0) arrive here.
    return take(value >= 0 ? Kind::unsigned_integer : Kind::other,
                [&](Slot) { store_c(static_cast<std::uint64_t>(value)); });
  }
  bool number_unsigned(number_unsigned_t value) override {
    return take(Kind::unsigned_integer, [&](Slot) { store_c(value); });
  }
  // Fractions, exponents and integers past 64 bits all arrive as floats.
  bool number_float(number_float_t, const string_t&) override {
    return take(Kind::other, [](Slot) {});
  }
  bool string(string_t& value) override {
    return take(Kind::text, [&](Slot slot) { (slot == Slot::d ? frame_.d : frame_.ev) = std::move(value); });
  }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return start_container(Shape::object); }
  bool end_object() override { return end_container(); }
  bool start_array(std::size_t) override { return start_container(Shape::array); }
  bool end_array() override { return end_container(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    if (std::find(seen_keys_.begin(), seen_keys_.end(), name) != seen_keys_.end()) return false;
    key_slot_ = name == "c" ? Slot::c : name == "d" ? Slot::d : name == "ev" ? Slot::ev : Slot::ignored;
    seen_keys_.push_back(std::move(name));
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Shape { none, object, array };
  enum class Slot { c, d, ev, ignored, surplus };
  enum class Kind { null, unsigned_integer, text, other };

  // Judges a value, or the start of a nested container, and lets store fill the member it belongs
  // to. Anything inside an ignored member passes unjudged.
  template <typename Store>
  [[nodiscard]] bool take(Kind kind, Store store) {
    if (depth_ == 0) return false;  // a bare scalar is no frame
    if (depth_ > 1) return true;
    const Slot slot = next_slot();
    if (!fits(slot, kind)) return false;
    if (kind != Kind::null && slot != Slot::ignored) store(slot);
    return true;
  }

  // By key in an object, by position in an array.
  [[nodiscard]] Slot next_slot() {
    if (shape_ == Shape::object) return key_slot_;
    constexpr Slot by_position[] = {Slot::c, Slot::d, Slot::ev};
    const std::size_t position = elements_++;
    return position < std::size(by_position) ? by_position[position] : Slot::surplus;
  }

  [[nodiscard]] static bool fits(Slot slot, Kind kind) {
    switch (slot) {
      case Slot::c:
        return kind == Kind::unsigned_integer;
      case Slot::d:
      case Slot::ev:
        return kind == Kind::text || kind == Kind::null;
      case Slot::ignored:
        return true;
      case Slot::surplus:
        return false;
    }
    return false;
  }

  void store_c(std::uint64_t value) {
    frame_.c = value;
    has_c_ = true;
  }

  [[nodiscard]] bool start_container(Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
    } else if (!take(Kind::other, [](Slot) {})) {
      return false;
    }
    ++depth_;
    return true;
  }

  [[nodiscard]] bool end_container() {
    if (--depth_ != 0) return true;
    complete_ = has_c_ && (shape_ == Shape::object || elements_ == 3);
    return complete_;
  }

  HostInbound frame_;
  Shape shape_ = Shape::none;
  Slot key_slot_ = Slot::ignored;
  int depth_ = 0;
  std::size_t elements_ = 0;
  std::vector<std::string> seen_keys_;
  bool has_c_ = false;
  bool complete_ = false;
};

}  // namespace

std::optional<HostInbound> parse_host_inbound(std::string_view frame) {
  InboundReader reader;
  if (!json::sax_parse(frame.begin(), frame.end(), &reader)) return std::nullopt;
  return reader.result();
}

}  // namespace ormavel_remote_core::relay
