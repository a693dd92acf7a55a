#pragma once
// The pairing identity a phone must find again after a restart: room and "enabled" in remote.json,
// the token and the relay host key in the credential store, tied to that file's path.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/credential_store.h"

namespace ormavel::remote::identity {

struct Identity {
  std::string token;
  std::string room;
  std::string host_key;
  bool enabled = false;
  std::uint16_t port = 0;  ///< the local server's last port, tried first so phones find it again; 0: none

  /// New token, room and host key from the secure random source; not enabled, not stored.
  [[nodiscard]] static Identity fresh();
  bool operator==(const Identity&) const = default;
};

/// There is no usable identity (no file, a broken file, a secret found nowhere).
struct NoIdentity {};
/// The credential store could not be read: the pairing may well exist, so nothing may replace it.
struct StoreUnreadable {
  std::string cause;
};
using Loaded = std::variant<Identity, NoIdentity, StoreUnreadable>;

/// ORMAVEL_REMOTE_CONFIG_DIR (when not blank) or the configuration folder, joined with remote.json;
/// else "設定ディレクトリ取得失敗: …".
[[nodiscard]] std::variant<std::filesystem::path, std::string> path();

/// Reads the identity. A file of an earlier installation that still holds its secrets has them
/// moved into the store and is rewritten with room and enabled only.
[[nodiscard]] Loaded load(platform::CredentialStore& store);

/// The stored identity, or a fresh one saved in its place when there is none (saved or not); the
/// store's cause when it cannot be read.
[[nodiscard]] std::variant<Identity, std::string> load_or_create(platform::CredentialStore& store);

/// Writes the file through a temporary file, the secrets into the store, then renames the file
/// into place; when the rename fails the store gets its earlier secrets back. None on success.
[[nodiscard]] std::optional<std::string> save(platform::CredentialStore& store, const Identity& identity);

/// Stores the flag; an identity the store cannot read is left alone, and only the file's
/// "enabled" changes when an identity exists. Failures are not reported.
void set_enabled(platform::CredentialStore& store, bool enabled);

/// Keeps the local server's port in the file of an existing identity; failures are not reported.
void set_port(platform::CredentialStore& store, std::uint16_t port);

/// Writes a file of the identity's folder (made 0700 when missing) through a temporary file
/// renamed into place, readable by the user alone; the cause on failure.
[[nodiscard]] std::optional<std::string> write_private_file(const std::filesystem::path& file, const std::string& text);

}  // namespace ormavel::remote::identity
