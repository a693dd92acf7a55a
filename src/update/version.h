#pragma once
// Semantic versions ("1.2.3", "1.2.3-beta.1", "+build" ignored) and their order of precedence.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::update {

struct Version {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  ///< dot-separated identifiers; empty for a release
};

/// Nothing when the text is not a semantic version.
[[nodiscard]] std::optional<Version> parse_version(std::string_view text);

/// Whether a comes after b by semantic-version precedence.
[[nodiscard]] bool is_newer(const Version& a, const Version& b);

/// Whether both texts are versions and the first comes after the second.
[[nodiscard]] bool is_newer(std::string_view a, std::string_view b);

}  // namespace ormavel::update
