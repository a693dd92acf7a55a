#pragma once
#include <string>

namespace ormavel_remote_core {

/// The relay base URL: ORMAVEL_RELAY_URL exactly as set when it is valid UTF-8 and not blank,
/// else the built-in endpoint. Read on every call.
[[nodiscard]] std::string relay_url();

}  // namespace ormavel_remote_core
