#pragma once
// What a phone may say to the host, read strictly from the opened text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ormavel::remote::inbound {

struct Input {
  std::uint32_t id = 0;
  std::string data;  ///< standard padded base64 of the bytes to type
};
struct Subscribe {
  std::uint32_t id = 0;
};
struct NewTab {
  std::string profile;  ///< "" when the phone named none
};
struct SetProfile {
  std::uint32_t id = 0;
  std::string profile;
};
struct Resize {
  std::uint32_t id = 0;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
};
struct RestoreSize {
  std::uint32_t id = 0;
};
struct Ping {};

using Inbound = std::variant<Input, Subscribe, NewTab, SetProfile, Resize, RestoreSize, Ping>;

/// {"type":…, fields…} or the array form ["type", fields in order…]. Unknown keys are ignored; a
/// repeated key, a missing or wrongly typed field, a number out of its field's range or an unknown
/// type gives none.
[[nodiscard]] std::optional<Inbound> read(std::string_view text);

}  // namespace ormavel::remote::inbound
