#pragma once
// The user's Anthropic API key: one credential-store entry, kept trimmed. Earlier installations
// kept it in plain text in the file claude_api_key of the configuration folder; a key found only
// there is moved into the store, and the file is deleted once the store holds it.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace ormavel::ai::keys {

/// The stored key, or none when neither the store nor the legacy file holds a non-empty one.
/// Never fails: an unreadable store or file counts as no key.
[[nodiscard]] std::optional<std::string> read_claude_key(platform::CredentialStore& store,
                                                         const std::filesystem::path& config_dir);

/// Stores the trimmed key, or clears it when nothing is left; either way the legacy file goes.
/// The failure message names the store's cause, never the key.
[[nodiscard]] std::optional<std::string> set_claude_key(platform::CredentialStore& store,
                                                        const std::filesystem::path& config_dir,
                                                        const std::string& key);

}  // namespace ormavel::ai::keys
