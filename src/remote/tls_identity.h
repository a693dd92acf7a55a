#pragma once
// The local server's certificate: self-signed ECDSA P-256, pinned by the phone through the SHA-256
// fingerprint that rides in the pairing link. The certificate lies beside the identity file, its
// private key in the credential store.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/credential_store.h"

namespace ormavel::remote::tls {

struct Certificate {
  std::string cert_pem;
  std::string key_pem;
  std::string fingerprint;  ///< 64 lower-case hex digits of SHA-256 over the certificate's DER

  bool operator==(const Certificate&) const = default;
};

/// A new self-signed certificate and key; none only when OpenSSL itself fails.
[[nodiscard]] std::optional<Certificate> make();

/// The fingerprint of a PEM certificate; none when it is not one.
[[nodiscard]] std::optional<std::string> fingerprint_of(std::string_view cert_pem);

/// The stored certificate when its file and key are there and belong together; none otherwise.
[[nodiscard]] std::optional<Certificate> load(platform::CredentialStore& store);

/// Stores key and certificate; the cause on failure.
[[nodiscard]] std::optional<std::string> save(platform::CredentialStore& store, const Certificate& certificate);

/// The stored certificate, or a new one stored in its place (stored or not).
[[nodiscard]] std::variant<Certificate, std::string> load_or_create(platform::CredentialStore& store);

}  // namespace ormavel::remote::tls
