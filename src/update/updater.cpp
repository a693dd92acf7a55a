/*
 * Finds a newer version and installs it, in two separate steps that share check_signed_for. The
 * check step fetches and parses the manifest and judges its signature without downloading the
 * package. The install step judges the manifest again, downloads the package and verifies its
 * bytes before install_package sees them. Failures travel back as texts.
 */
#include "update/updater.h"

#include "update/minisign.h"
#include "update/package_install.h"
#include "update/version.h"

namespace ormavel::update {
namespace {

using Failure = std::optional<std::string>;

/// The "version:" word of a trusted comment.
std::optional<std::string> signed_version(const std::string& comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string> found;
  std::size_t at = 0;
  // Walks the words between blanks: "a version:0.2.0" gives 0.2.0. After the last word end is
  // npos, which makes substr run to the end of the text and then stops the loop.
  while (at < comment.size()) {
    const auto start = comment.find_first_not_of(" \t", at);
    if (start == std::string::npos) break;
    const auto end = comment.find_first_of(" \t", start);
    const std::string_view word = std::string_view(comment).substr(start, end - start);
    if (word.starts_with(kField)) {
      if (found) return std::nullopt;  // two versions name none
      found = std::string(word.substr(kField.size()));
    }
    at = end;
  }
  return found;
}

/// The key and signature, when the signature was made with the key for this very version, newer
/// than the running one: an older signed package can never be offered again under a new number.
Failure check_signed_for(const UpdateSource& source, const Manifest& manifest, PublicKey& key, Signature& signature) {
  auto parsed_key = parse_public_key(source.pubkey);
  if (auto* failure = std::get_if<std::string>(&parsed_key)) return *failure;
  auto parsed_signature = parse_signature(manifest.signature);
  if (auto* failure = std::get_if<std::string>(&parsed_signature)) return *failure;
  key = std::get<PublicKey>(parsed_key);
  signature = std::get<Signature>(parsed_signature);
  // Must pass before the comment is read, because the version taken from it is trusted only as
  // signed text.
  if (auto failure = check_trusted_comment(key, signature)) return failure;
  const auto version = signed_version(signature.trusted_comment);
  // Compared as exact text, so a manifest cannot present a package under another number than the
  // signed one.
  if (!version || *version != manifest.version) return "the signed version is not the manifest's";
  if (!is_newer(*version, source.current_version)) return "the signed version is not newer";
  return std::nullopt;
}

}  // namespace

std::variant<std::optional<Manifest>, std::string> check_for_update(const UpdateSource& source,
                                                                   std::function<bool()> should_stop) {
  auto body = fetch(source.endpoint, kMaxManifestBytes, FetchHooks{{}, {}, std::move(should_stop)});
  if (auto* failure = std::get_if<std::string>(&body)) return *failure;
  const auto& bytes = std::get<std::vector<std::uint8_t>>(body);
  auto parsed = parse_manifest(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (auto* failure = std::get_if<std::string>(&parsed)) return *failure;
  auto& manifest = std::get<Manifest>(parsed);
  // An older or equal version is an ordinary "nothing new", answered before the signature is
  // looked at.
  if (!is_newer(manifest.version, source.current_version)) return std::optional<Manifest>();
  PublicKey key;
  Signature signature;
  if (auto failure = check_signed_for(source, manifest, key, signature)) return *failure;
  return std::optional<Manifest>(std::move(manifest));
}

std::variant<std::filesystem::path, std::string> download_and_install(const UpdateSource& source,
                                                                      const Manifest& manifest,
                                                                      const std::filesystem::path& prefix,
                                                                      const FetchHooks& hooks) {
  PublicKey key;
  Signature signature;
  // Repeated here so that the install does not depend on an earlier check; it also fills the key
  // and signature needed for check_data.
  if (auto failure = check_signed_for(source, manifest, key, signature)) return *failure;
  // The announced size limits the read, and kMaxPackageBytes limits the announced size.
  auto body = fetch(manifest.url, std::min(manifest.size, kMaxPackageBytes), hooks);
  if (auto* failure = std::get_if<std::string>(&body)) return *failure;
  const auto& package = std::get<std::vector<std::uint8_t>>(body);
  if (package.size() != manifest.size) return std::string("the download is shorter than announced");
  // The signature covers the whole package, so it can be checked only once the download is
  // complete.
  if (auto failure = check_data(key, signature, package)) return *failure;
  return install_package(package, prefix);
}

}  // namespace ormavel::update
