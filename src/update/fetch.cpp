/*
 * Checks an address with libcurl's URL parser, then runs one blocking transfer whose callbacks
 * gather the body in memory. A Transfer on fetch's stack is the state they share: on_body enforces
 * the limit and reports progress, on_progress asks whether to stop, and fetch reads too_long
 * afterwards to choose the error. The hooks run on the calling thread, inside curl_easy_perform.
 */
#include "update/fetch.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace ormavel::update {
namespace {

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  CurlText out;
  if (curl_url_get(url, part, &out.text, 0) != CURLUE_OK || !out.text) return std::nullopt;
  return std::string(out.text);
}

bool is_loopback_v4(const std::string& host) {
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

struct Transfer {
  std::uint64_t limit = 0;
  const FetchHooks* hooks = nullptr;
  CURL* curl = nullptr;
  std::vector<std::uint8_t> body;
  bool started = false;
  bool too_long = false;
};

// libcurl passes 1 as the unnamed item size, so size is the byte count. Returning less than it, as
// the 0 below does, makes libcurl end the transfer.
std::size_t on_body(char* data, std::size_t, std::size_t size, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.started) {
    t.started = true;
    curl_off_t announced = -1;
    // An unknown length comes back as -1, which passes the early check and is reported to on_start
    // as 0.
    curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced > 0 && static_cast<std::uint64_t>(announced) > t.limit) {
      t.too_long = true;
      return 0;
    }
    if (t.hooks->on_start) t.hooks->on_start(announced > 0 ? static_cast<std::uint64_t>(announced) : 0);
  }
  // An announced length may be absent, so the bytes are counted too: with a limit of 10 and 8
  // held, a piece of 2 is kept and a piece of 3 ends the transfer.
  if (t.body.size() + size > t.limit) {
    t.too_long = true;
    return 0;
  }
  t.body.insert(t.body.end(), data, data + size);
  if (t.hooks->on_chunk) t.hooks->on_chunk(size);
  return size;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& t = *static_cast<Transfer*>(user);
  return t.hooks->should_stop && t.hooks->should_stop() ? 1 : 0;
}

}  // namespace

std::optional<std::string> refuse_address(std::string_view text) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK)
    return "the address is not a URL";
  const auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  const auto host = url_part(url.get(), CURLUPART_HOST);
  // An empty optional compares unequal to the text, so a missing scheme falls through to the
  // refusal.
  if (scheme == "https") return std::nullopt;
  if (scheme == "http" && host && is_loopback_v4(*host)) return std::nullopt;
  return "only https addresses are allowed";
}

std::variant<std::vector<std::uint8_t>, std::string> fetch(const std::string& url, std::uint64_t limit,
                                                           const FetchHooks& hooks) {
  if (auto refused = refuse_address(url)) return *refused;
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::string("cannot start a download");
  Transfer t;
  t.limit = limit;
  t.hooks = &hooks;
  t.curl = curl.get();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Only this url went through refuse_address; a followed redirect could lead to an address it
  // would refuse.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.0/8");  // loopback never goes through a proxy
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);  // a stalled server ends the transfer
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // libcurl calls on_progress only while this option is 0; without it should_stop would not be
  // asked.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(c);
  // Tested before rc, since stopping in on_body also makes rc a write error, whose text would hide
  // the real reason.
  if (t.too_long) return std::string("the download is larger than announced");
  if (rc != CURLE_OK) return std::string("download failed: ") + curl_easy_strerror(rc);
  return std::move(t.body);
}

}  // namespace ormavel::update
