/*
 * Composes the two texts the host gives to the relay, the connection URL and the outgoing frame,
 * without keeping any state.
 */
#include "remote-core/relay.h"

#include <nlohmann/json.hpp>

#include "remote-core/broken_invariant.h"

namespace ormavel_remote_core::relay {

std::string host_url(std::string_view relay, std::string_view room, std::string_view host_key) {
  while (relay.ends_with('/')) relay.remove_suffix(1);
  std::string url(relay);
  url.append("/v1/room/").append(room).append("/host?key=").append(host_key);
  return url;
}

std::string host_outbound(std::uint64_t client, std::string_view sealed) {
  // ordered_json keeps insertion order, so c is written before d.
  nlohmann::ordered_json frame;
  frame["c"] = client;
  frame["d"] = sealed;
  try {
    // dump throws on text that is not valid UTF-8, so sealed must be valid; base64 is.
    return frame.dump();
  } catch (const nlohmann::json::exception&) {
    broken_invariant("文字列と数字だけなので失敗しない");
  }
}

}  // namespace ormavel_remote_core::relay
