#pragma once
// Turning one host-to-phone message into the sealed text that travels.
#include <optional>
#include <string>

#include "remote-core/sealer.h"
#include "remote/remote_records.h"

namespace ormavel::remote {

/// Longest sealed text sent to a phone.
inline constexpr std::size_t kMaxSealedText = 786432;

/// The sealed text of the message, or none when it is too long. A "sessions" or "profiles" list
/// that is too long goes again with every icon blanked, so the phone still learns its panes.
[[nodiscard]] std::optional<std::string> seal_for_phone(const ormavel_remote_core::crypto::Sealer& sealer,
                                                        const Json& message);

/// The sealed text of a message already written as JSON text, or none when it is too long.
[[nodiscard]] std::optional<std::string> seal_capped(const ormavel_remote_core::crypto::Sealer& sealer,
                                                     std::string_view text);

}  // namespace ormavel::remote
