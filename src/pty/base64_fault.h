#pragma once
// Why a text is not canonical padded standard base64, for the message that refuses it.
#include <string>
#include <string_view>

namespace ormavel::pty {

/// The first fault of a text that the strict decoder refused, in English.
[[nodiscard]] std::string describe_base64_fault(std::string_view text);

}  // namespace ormavel::pty
