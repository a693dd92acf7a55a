#pragma once
// The published update manifest:
// {"version", "notes", "platforms": {"linux-x86_64": {"url", "size", "signature"}}}.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace ormavel::update {

/// The platform key this build reads from the manifest.
inline constexpr std::string_view kPlatform = "linux-x86_64";

/// The largest package taken, whatever a manifest says.
inline constexpr std::uint64_t kMaxPackageBytes = 512ull * 1024 * 1024;

struct Manifest {
  std::string version;
  std::string notes;
  std::string url;
  std::uint64_t size = 0;
  std::string signature;  ///< the text of the package's minisign signature file
};

/// The manifest, or why it is refused: not JSON, a field missing or of the wrong type, a version
/// that is not semantic, no package for this platform, a size of 0 or above the cap.
[[nodiscard]] std::variant<Manifest, std::string> parse_manifest(std::string_view text);

}  // namespace ormavel::update
