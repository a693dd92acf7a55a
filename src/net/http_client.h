#pragma once
// The one HTTP client for outside services, on libcurl: GET or POST with headers in the given
// order, connect and whole-request time limits, a cap on the body, the body whole or piece by
// piece. TLS is always verified, redirects are never followed, proxies come from the
// environment (never for loopback), and nothing is ever written to standard error.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ormavel::net {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  enum class Method { get, post } method = Method::get;
  std::string url;
  std::vector<HttpHeader> headers;  ///< sent in this order
  std::string body;                 ///< sent with POST
  std::chrono::milliseconds connect_limit{std::chrono::seconds(10)};
  /// The whole request, head and body; zero: none.
  std::chrono::milliseconds total_limit{0};
  std::uint64_t body_cap = 64ull << 20;
  /// When set, each piece of the body goes here instead of into the response; false stops.
  std::function<bool(std::string_view)> on_chunk;
  /// When set, called once the final response's head has arrived, before any of its body, with
  /// the status and the headers (names in lower case); false stops.
  std::function<bool(long status, const std::vector<HttpHeader>& headers)> on_head;
  /// Asked while the request waits (at least once a second); true ends it.
  std::function<bool()> should_stop;
  /// libcurl's connect-to lines ("HOST:PORT:ADDRESS:PORT"): test builds send a real host name to a
  /// local fake this way, so the address and its TLS name check stay as shipped.
  std::vector<std::string> connect_to;
  /// A certificate authority file to trust instead of the system's; empty: the system's.
  std::string ca_file;
  /// Refuse plain http: for outside services that are only ever reached over TLS.
  bool https_only = false;
};

struct HttpResponse {
  long status = 0;
  std::string content_type;  ///< the Content-Type header, empty when none
  std::vector<HttpHeader> headers;  ///< every header of the final response, names in lower case
  std::string body;          ///< empty when on_chunk took the pieces
  /// Set when the head arrived but the body could not be read whole (broken off, over the cap).
  std::optional<std::string> body_failure;
};

/// Why no answer came: no connection, a refused address, a passed time limit, a stop.
struct HttpFailure {
  enum class Kind { connect, timeout, stopped } kind = Kind::connect;
  std::string message;
};

[[nodiscard]] std::variant<HttpResponse, HttpFailure> perform(const HttpRequest& request);

/// The standard reason phrase of a status, empty for a code without one.
[[nodiscard]] std::string_view reason_phrase(long status);
/// "404 Not Found"; a code without a standard phrase alone ("529").
[[nodiscard]] std::string status_text(long status);

}  // namespace ormavel::net
