#pragma once
// What a session operation answers: nothing on success, or the message that rejects the call.
#include <optional>
#include <string>

namespace ormavel::pty {

using Failure = std::optional<std::string>;

}  // namespace ormavel::pty
