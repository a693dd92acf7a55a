/*
 * Decides whether an address may carry private data, answering with the reason for a refusal or
 * with nothing. libcurl's URL parser splits the address first, so the rules judge a parsed scheme
 * and host and not the raw text.
 */
#include "net/address_rules.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace ormavel::net {
namespace {

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

std::optional<std::string> refuse_unless_private(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
    return "the address is not a URL";
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  if (scheme == "https") return std::nullopt;
  const auto host = url_part(url.get(), CURLUPART_HOST);
  if (scheme == "http" && host && is_loopback_host(*host)) return std::nullopt;
  return "only https addresses, or http to this machine, are allowed";
}

}  // namespace ormavel::net
