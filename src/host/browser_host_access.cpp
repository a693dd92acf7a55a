/*
 * Makes the bridge's token and checks requests against it. A token travels out in the page address
 * or the restart text, and comes back in the query of a request, where one shared comparison
 * decides. An empty token, the result of a failed random source, matches nothing, so such a run
 * admits no page.
 */
#include "host/browser_host_access.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace ormavel::host {
namespace {

// The size test comes first because CRYPTO_memcmp reads expected.size() bytes from both sides.
bool same_secret(std::string_view given, std::string_view expected) {
  return !expected.empty() && given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace

std::string new_bridge_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first, so the byte 0xa7 becomes "a7".
    token += kHex[b >> 4];
    token += kHex[b & 0xf];
  }
  return token;
}

std::string format_restart_address(const RestartAddress& address) {
  return std::to_string(address.port) + ' ' + address.token;
}

std::optional<RestartAddress> parse_restart_address(std::string_view text) {
  const auto blank = text.find(' ');
  // The blank's position is the number of port digits. At most five keeps the sum below 100000, so
  // it cannot overflow before the range check.
  if (blank == std::string_view::npos || blank == 0 || blank > 5) return std::nullopt;
  unsigned port = 0;
  for (char c : text.substr(0, blank)) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  // A second blank would land in the token and fail the hex test.
  const auto token = text.substr(blank + 1);
  const bool hex = std::all_of(token.begin(), token.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  if (port == 0 || port > 65535 || token.size() != 64 || !hex) return std::nullopt;
  return RestartAddress{static_cast<std::uint16_t>(port), std::string(token)};
}

std::string page_origin(std::uint16_t port) { return "http://127.0.0.1:" + std::to_string(port); }

std::string page_url(std::uint16_t port, std::string_view token, std::string_view label) {
  boost::urls::url url(page_origin(port) + "/");
  // Appending through params() percent-encodes the value, so a label such as "a&b" stays one
  // parameter.
  url.params().append({"token", token});
  if (label != "main") url.params().append({"window", label});
  return std::string(url.buffer());
}

BridgeAdmission admit_bridge(std::string_view target, std::string_view origin, std::string_view token,
                             std::uint16_t port) {
  using Verdict = BridgeAdmission::Verdict;
  auto url = boost::urls::parse_origin_form(target);
  // The path is judged before origin and token, so a wrong path is not_found even with a valid
  // token.
  if (!url || url->path() != "/bridge") return {Verdict::not_found, {}, {}};
  if (origin != page_origin(port)) return {Verdict::forbidden, {}, {}};

  auto params = url->params();
  auto given = params.find("token");
  // has_value tells "?token" from "?token=".
  if (given == params.end() || !(*given).has_value || !same_secret((*given).value, token))
    return {Verdict::forbidden, {}, {}};

  std::string label = "main";
  if (auto window = params.find("window"); window != params.end() && !(*window).value.empty())
    label = (*window).value;
  std::string page;
  // An overlong id leaves the page unnamed but does not refuse the connection.
  if (auto id = params.find("page"); id != params.end() && (*id).value.size() <= 64) page = (*id).value;
  return {Verdict::admitted, std::move(label), std::move(page)};
}

bool carries_token(std::string_view target, std::string_view token) {
  auto url = boost::urls::parse_origin_form(target);
  if (!url) return false;
  auto params = url->params();
  auto given = params.find("token");
  return given != params.end() && (*given).has_value && same_secret((*given).value, token);
}

}  // namespace ormavel::host
