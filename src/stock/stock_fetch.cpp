/*
 * Turns a picture's address into a base64 data URL, or into a failure message. fetch_image checks
 * the address against the configured hosts before it sends a request, then judges the answer in a
 * fixed order: transport, status, media type, body. The first check that fails decides the
 * message, and the body is encoded only after all of them have passed.
 */
#include "stock/stock_fetch.h"

#include <algorithm>
#include <span>

#include <boost/url/parse.hpp>

#include "codec/base64.h"

namespace ormavel::stock {
namespace {

/// The media type when it is an image type of printable ASCII; none otherwise.
std::optional<std::string> image_media_type(const std::string& content_type) {
  if (content_type.size() < 6 || content_type.size() > 255) return std::nullopt;
  // Where char is signed, bytes above 0x7f are negative and fail the lower bound, so non-ASCII is
  // refused along with control characters.
  const bool printable = std::all_of(content_type.begin(), content_type.end(),
                                     [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
  std::string lower = content_type;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!printable || !lower.starts_with("image/")) return std::nullopt;
  // The service's own spelling is returned; the lowered copy serves only the comparison.
  // "IMAGE/PNG" passes and appears as "IMAGE/PNG" in the data URL.
  return content_type;
}

}  // namespace

bool is_allowed_image_url(std::string_view address, const std::vector<std::string>& hosts) {
  if (!address.starts_with("https://")) return false;
  const auto url = boost::urls::parse_uri(address);
  if (!url || url->scheme() != "https" || url->has_userinfo() || url->has_port()) return false;
  if (url->host_type() != boost::urls::host_type::name) return false;
  // The host is compared as written, with percent escapes left in place, so an escaped spelling of
  // a listed host does not match.
  const std::string_view host = url->encoded_host();
  return std::find(hosts.begin(), hosts.end(), host) != hosts.end();
}

std::variant<DataUrl, FetchFailure> fetch_image(const std::string& address, const StockConfig& config) {
  if (!is_allowed_image_url(address, config.image_hosts)) return FetchFailure{kNotAllowed};
  auto request = stock_request(config, address, config.fetch_limit);
  request.body_cap = config.image_cap;
  const auto answered = net::perform(request);
  if (const auto* failure = std::get_if<net::HttpFailure>(&answered))
    return FetchFailure{"画像のダウンロードに失敗: " + failure->message};
  const auto& response = std::get<net::HttpResponse>(answered);
  if (response.status < 200 || response.status > 299)
    return FetchFailure{"画像のダウンロードに失敗 " + net::status_text(response.status)};
  const auto media_type = image_media_type(response.content_type);
  if (!media_type) return FetchFailure{"画像のダウンロードに失敗: the answer is not an image"};
  if (response.body_failure) return FetchFailure{"画像の受信に失敗: " + *response.body_failure};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.body.data());
  return DataUrl{"data:" + *media_type + ";base64," + codec::base64_encode(std::span(bytes, response.body.size()))};
}

}  // namespace ormavel::stock
