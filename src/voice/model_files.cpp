/*
 * Works out where a model belongs on disk and whether the bytes found there match its spec; paths
 * are computed, not created. Hashing feeds one OpenSSL context in blocks of 64 KiB, so a large
 * model is not held in memory whole. The published-file check leaves that full read for last, once
 * the size and the first four bytes have agreed.
 */
#include "voice/model_files.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace ormavel::voice::model {

ModelPath model_path(const VoiceSettings& settings, const VoiceModelSpec& spec) {
  if (!settings.models_dir) return {std::nullopt, "データディレクトリ取得失敗: the data folder is unknown"};
  return {*settings.models_dir / spec.file, {}};
}

std::filesystem::path part_path(const std::filesystem::path& model) {
  std::filesystem::path part = model;
  // Only the last extension is swapped: ggml-small-q5_1.bin gives ggml-small-q5_1.part in the same
  // folder.
  return part.replace_extension("part");
}

struct Sha256::Context {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
};

Sha256::Sha256() : context_(new Context) { EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr); }

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_->ctx);
  delete context_;
}

void Sha256::update(std::string_view bytes) { EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()); }

std::string Sha256::finish() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, digest.data(), &length);
  // A finalised context takes no more updates until it is initialised again.
  EVP_DigestInit_ex(context_->ctx, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

std::optional<std::string> sha256_of_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 hash;
  std::array<char, 1 << 16> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    // The last read usually comes up short and fails the stream, yet gcount still reports its
    // tail, which must be hashed.
    if (in.gcount() > 0) hash.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  // Plain end of file also ends the loop; only badbit means the data was cut off by a read error.
  if (in.bad()) return std::nullopt;
  return hash.finish();
}

bool is_published_file(const VoiceModelSpec& spec, const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size != spec.size || size < spec.min_bytes || size < 4) return false;
  std::ifstream in(file, std::ios::binary);
  std::array<char, 4> magic{};
  if (!in.read(magic.data(), magic.size()) || std::string_view(magic.data(), 4) != "lmgg") return false;
  // An unreadable file gives an empty optional, which compares unequal to the hash.
  return sha256_of_file(file) == spec.sha256;
}

}  // namespace ormavel::voice::model
