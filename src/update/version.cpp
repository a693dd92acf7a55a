/*
 * Reads version text into a Version and orders two of them. Parsing cuts from the right: the build
 * part goes at the first '+', then the prerelease at the first '-', and what remains must be
 * exactly three numbers. Ordering compares those numbers first and the prerelease identifiers only
 * when all three are equal. The text overload of is_newer parses both sides and answers false when
 * either fails, so malformed text does not count as newer.
 */
#include "update/version.h"

#include <charconv>

namespace ormavel::update {
namespace {

std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  // Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part, which
  // the callers' checks then refuse.
  for (std::size_t start = 0;;) {
    const auto end = text.find(sep, start);
    // For the last part end is npos, so the count is huge and substr cuts it to what is left.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

/// A numeric part: digits, no leading zero.
std::optional<unsigned long long> number(std::string_view s) {
  // from_chars would read "12x" as 12 and report success, so the digits are checked first.
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long n = 0;
  // A value too large for unsigned long long is reported as an error here and refused, not
  // wrapped.
  if (std::from_chars(s.data(), s.data() + s.size(), n).ec != std::errc()) return std::nullopt;
  return n;
}

bool is_identifier(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
                           std::string_view::npos;
}

/// Order of two prerelease identifiers: numbers below words, numbers by value, words by ASCII.
int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_num = all_digits(a), b_num = all_digits(b);
  if (a_num != b_num) return a_num ? -1 : 1;
  // Without leading zeros the longer number is the larger, so "9" comes before "10" with no
  // conversion. parse_version keeps that rule; a Version filled by hand must keep it too.
  if (a_num && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // The '+' has to be looked for before the '-': in "1.0.0+a-b" the dash belongs to the build
  // part.
  const auto build = text.find('+');
  if (build != std::string_view::npos) {
    for (auto part : split(text.substr(build + 1), '.'))
      if (!is_identifier(part)) return std::nullopt;
    text = text.substr(0, build);
  }
  Version v;
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      // "01" is refused but "0a" is a word and passes.
      if (!is_identifier(part) || (all_digits(part) && !number(part))) return std::nullopt;
      v.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

bool is_newer(const Version& a, const Version& b) {
  if (a.major != b.major) return a.major > b.major;
  if (a.minor != b.minor) return a.minor > b.minor;
  if (a.patch != b.patch) return a.patch > b.patch;
  // A release comes after its prereleases.
  if (a.prerelease.empty() || b.prerelease.empty()) return a.prerelease.empty() && !b.prerelease.empty();
  // The first differing identifier decides; when one list is the start of the other, the longer is
  // newer, as "1.0.0-beta.1" is over "1.0.0-beta".
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i)
    if (const int c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c > 0;
  return a.prerelease.size() > b.prerelease.size();
}

bool is_newer(std::string_view a, std::string_view b) {
  const auto va = parse_version(a), vb = parse_version(b);
  return va && vb && is_newer(*va, *vb);
}

}  // namespace ormavel::update
