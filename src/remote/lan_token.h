#pragma once
// The pairing token test of a phone's WebSocket handshake: the request target's query must hold
// "token=" followed by the token, byte for byte.
#include <string_view>

namespace ormavel::remote {

/// The body of the refusal (status 401).
inline constexpr std::string_view kRefusedBody = "認証に失敗しました";

/// Every query part is compared, each in constant time, so the answer's timing tells nothing of
/// where a guess went wrong. No percent-decoding, no trimming; the path is not looked at.
[[nodiscard]] bool check_token(std::string_view token, std::string_view target);

}  // namespace ormavel::remote
