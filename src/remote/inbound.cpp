/*
 * Turns a phone's JSON text into one of the typed messages, or into nothing when any part does not
 * fit. read finds the type, looks up its Shape in a fixed table and collects the fields in table
 * order, from named keys or from array positions. fit checks each value's type and range, and
 * build then picks the values by index. The table and build must therefore agree on the order and
 * kind of the fields.
 */
#include "remote/inbound.h"

#include <array>
#include <limits>
#include <span>
#include <vector>

#include "ai/strict_json.h"

namespace ormavel::remote::inbound {
namespace {

using Json = nlohmann::json;

// Only optional_text may be missing; it then reads as an empty string.
enum class Kind { u32, u16, text, optional_text };

struct Field {
  const char* key;
  Kind kind;
};

// The order of the fields is also their order in the array form and in the values build receives.
struct Shape {
  std::string_view type;
  std::vector<Field> fields;
};

// A new message needs an entry here and a branch in build; without the branch it would come out as
// Ping.
const std::array<Shape, 7>& shapes() {
  static const std::array<Shape, 7> table{{
      {"input", {{"id", Kind::u32}, {"data", Kind::text}}},
      {"subscribe", {{"id", Kind::u32}}},
      {"new_tab", {{"profile", Kind::optional_text}}},
      {"set_profile", {{"id", Kind::u32}, {"profile", Kind::text}}},
      {"resize", {{"id", Kind::u32}, {"cols", Kind::u16}, {"rows", Kind::u16}}},
      {"restore_size", {{"id", Kind::u32}}},
      {"ping", {}},
  }};
  return table;
}

/// One field's value: a number (in range) or a text; none when it does not fit.
using Value = std::variant<std::uint64_t, std::string>;

std::optional<Value> fit(const Json* value, Kind kind) {
  // A null pointer means the field is absent. A JSON null is a value and, not being text, is
  // refused even for an optional field.
  if (!value) {
    if (kind == Kind::optional_text) return std::string();
    return std::nullopt;
  }
  if (kind == Kind::text || kind == Kind::optional_text) {
    if (!value->is_string()) return std::nullopt;
    return value->get<std::string>();
  }
  const std::uint64_t max =
      kind == Kind::u32 ? std::numeric_limits<std::uint32_t>::max() : std::numeric_limits<std::uint16_t>::max();
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= max) return value->get<std::uint64_t>();
  // Takes whole numbers held as signed, as long as they are not negative. 80.5 is held as a
  // floating-point number and passes neither test.
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(value->get<std::int64_t>()) <= max)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  return std::nullopt;
}

// The casts lose nothing, because fit has already held the value to the range of its kind.
std::uint32_t u32(const Value& v) { return static_cast<std::uint32_t>(std::get<std::uint64_t>(v)); }
std::uint16_t u16(const Value& v) { return static_cast<std::uint16_t>(std::get<std::uint64_t>(v)); }
std::string text(const Value& v) { return std::get<std::string>(v); }

Inbound build(std::string_view type, const std::vector<Value>& v) {
  if (type == "input") return Input{u32(v[0]), text(v[1])};
  if (type == "subscribe") return Subscribe{u32(v[0])};
  if (type == "new_tab") return NewTab{text(v[0])};
  if (type == "set_profile") return SetProfile{u32(v[0]), text(v[1])};
  if (type == "resize") return Resize{u32(v[0]), u16(v[1]), u16(v[2])};
  if (type == "restore_size") return RestoreSize{u32(v[0])};
  // Reached for "ping"; read has already turned away types that are not in the table.
  return Ping{};
}

}  // namespace

std::optional<Inbound> read(std::string_view text) {
  auto parsed = ai::parse_strict_json(text);
  if (!parsed.ok()) return std::nullopt;
  const Json& json = parsed.value();
  const bool array_form = json.is_array();
  if (!array_form && !json.is_object()) return std::nullopt;
  // In the array form the type is element 0, and an empty array has none.
  const Json* type = array_form ? (json.empty() ? nullptr : &json[0]) : (json.contains("type") ? &json["type"] : nullptr);
  if (!type || !type->is_string()) return std::nullopt;
  for (const Shape& shape : shapes()) {
    if (shape.type != type->get<std::string>()) continue;
    // The array form holds exactly the type and the fields; an optional field may be left off the end.
    if (array_form && json.size() > shape.fields.size() + 1) return std::nullopt;
    std::vector<Value> values;
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
      const Json* value = nullptr;
      // Field i sits at element i + 1. In ["resize",3,80] the size is 3, so for rows (i = 2)
      // nothing is found and the message is refused; ["new_tab"] gives an empty profile instead.
      if (array_form && i + 1 < json.size()) value = &json[i + 1];
      if (!array_form && json.contains(shape.fields[i].key)) value = &json[shape.fields[i].key];
      auto fitted = fit(value, shape.fields[i].kind);
      if (!fitted) return std::nullopt;
      values.push_back(std::move(*fitted));
    }
    return build(shape.type, values);
  }
  return std::nullopt;
}

}  // namespace ormavel::remote::inbound
