/*
 * Makes, stores and reloads the local server's certificate with OpenSSL. load_or_create tries load
 * first and falls back to make and save, unless the credential store cannot be read. The
 * certificate file and the key in the store are written separately, so load accepts them only when
 * they match. The fingerprint is computed anew from the certificate each time and is not stored.
 */
#include "remote/tls_identity.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "remote/identity.h"

namespace ormavel::remote::tls {
namespace {

namespace fs = std::filesystem;

// The service name, and the file name through account, locate the stored key: after a change to
// either, certificates stored before are no longer found.
constexpr const char* kService = "com.ormavel.mac.remote";
constexpr const char* kFileName = "remote-cert.pem";
// 20 * 365 days are 630,720,000 seconds, which still fits a 32-bit long.
constexpr long kValidSeconds = 20L * 365 * 24 * 3600;

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Copies the bytes, because data points into the BIO's own memory, gone when the BIO is freed.
std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

// The BIO reads text in place without copying it, so text must outlive the BIO.
Bio read_bio(std::string_view text) { return Bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size()))); }

Cert read_cert(std::string_view pem) {
  const Bio bio = read_bio(pem);
  return Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Key read_key(std::string_view pem) {
  const Bio bio = read_bio(pem);
  return Key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

std::optional<std::string> fingerprint(X509* cert) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (X509_digest(cert, EVP_sha256(), digest, &length) != 1) return std::nullopt;
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  // High half first: byte 0xa7 adds "a7", and the 32 bytes make 64 digits.
  for (unsigned int i = 0; i < length; ++i) out += {hex[digest[i] >> 4], hex[digest[i] & 0x0f]};
  return out;
}

std::optional<fs::path> cert_file() {
  const auto where = identity::path();
  if (const auto* file = std::get_if<fs::path>(&where)) return file->parent_path() / kFileName;
  return std::nullopt;
}

// The full path is part of the account, so each configuration directory has a key of its own.
std::string account(const fs::path& file) { return "tls_key:" + file.string(); }

// An empty file gives an empty string, which read_cert then turns down.
std::optional<std::string> read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

std::optional<Certificate> make() {
  const Key key(EVP_EC_gen("P-256"));
  const Cert cert(X509_new());
  if (!key || !cert) return std::nullopt;
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return std::nullopt;
  serial[0] &= 0x7f;  // a positive serial number
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  const bool serial_set = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
  // The value is already copied into the certificate; BN_free also takes the null of a failed
  // BN_bin2bn.
  BN_free(number);
  X509_NAME* name = X509_get_subject_name(cert.get());
  // Stops at the first failing step. Version 2 means X.509 v3, as the field counts from zero.
  // Validity starts a day back, so a phone whose clock is a few hours slow still falls inside it.
  // Issuer and subject are the same name, and the signature comes last because it covers the
  // fields set before it.
  const bool ok = serial_set && X509_set_version(cert.get(), 2) == 1 &&
                  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24L * 3600) &&
                  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidSeconds) &&
                  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Ormavel"),
                                             -1, -1, 0) == 1 &&
                  X509_set_issuer_name(cert.get(), name) == 1 && X509_set_pubkey(cert.get(), key.get()) == 1 &&
                  X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  if (!ok) return std::nullopt;

  const Bio cert_out(BIO_new(BIO_s_mem()));
  const Bio key_out(BIO_new(BIO_s_mem()));
  if (!cert_out || !key_out || PEM_write_bio_X509(cert_out.get(), cert.get()) != 1 ||
      PEM_write_bio_PrivateKey(key_out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return std::nullopt;
  }
  auto fp = fingerprint(cert.get());
  if (!fp) return std::nullopt;
  return Certificate{bio_text(cert_out.get()), bio_text(key_out.get()), std::move(*fp)};
}

std::optional<std::string> fingerprint_of(std::string_view cert_pem) {
  const Cert cert = read_cert(cert_pem);
  if (!cert) return std::nullopt;
  return fingerprint(cert.get());
}

std::optional<Certificate> load(platform::CredentialStore& store) {
  const auto file = cert_file();
  if (!file) return std::nullopt;
  auto cert_pem = read_text(*file);
  if (!cert_pem) return std::nullopt;
  const auto key_read = store.read(kService, account(*file));
  // Any state but value ends here, an unreadable store included; load_or_create reads again to
  // tell that case apart.
  if (key_read.state != platform::CredentialRead::State::value) return std::nullopt;
  const Cert cert = read_cert(*cert_pem);
  const Key key = read_key(key_read.value);
  // A certificate left from another key (a half-finished save) is no certificate.
  if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) return std::nullopt;
  auto fp = fingerprint(cert.get());
  if (!fp) return std::nullopt;
  return Certificate{std::move(*cert_pem), key_read.value, std::move(*fp)};
}

std::optional<std::string> save(platform::CredentialStore& store, const Certificate& certificate) {
  const auto file = cert_file();
  if (!file) return "設定ディレクトリ取得失敗";
  // The key goes first; if the file write then fails, an older file no longer matches the new key
  // and load gives none. An empty result means success.
  if (auto refused = store.write(kService, account(*file), certificate.key_pem)) return "保存失敗: " + *refused;
  return identity::write_private_file(*file, certificate.cert_pem);
}

std::variant<Certificate, std::string> load_or_create(platform::CredentialStore& store) {
  if (auto stored = load(store)) return std::move(*stored);
  // A locked store may well hold the key: a new certificate would break every phone's pin.
  if (const auto file = cert_file()) {
    const auto read = store.read(kService, account(*file));
    if (read.state == platform::CredentialRead::State::unavailable) return "資格情報ストアを読めません: " + read.cause;
  }
  auto made = make();
  if (!made) return std::string("証明書の作成に失敗しました");
  std::ignore = save(store, *made);
  return std::move(*made);
}

}  // namespace ormavel::remote::tls
