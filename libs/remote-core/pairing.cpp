/*
 * Builds the pairing link by appending key=value items to a query string, with free text passed
 * through the percent-escaper first. Items that depend on each other are tested together, so the
 * link never carries half a pair.
 */
#include "remote-core/pairing.h"

namespace ormavel_remote_core::pairing {

std::string enc(std::string_view value) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(value.size());
  for (const char c : value) {
    // Bytes from 0x80 up may be negative as char, and would then give a wrong index into the hex
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      escaped.push_back(c);
    } else {
      // The high half comes first: '/' is 0x2F and becomes "%2F".
      escaped += {'%', hex[byte >> 4], hex[byte & 0x0f]};
    }
  }
  return escaped;
}

std::string Pairing::to_url() const {
  std::string query;
  const auto add = [&query](std::string_view key, std::string_view value) {
    // The separator depends on what is already written, so whichever item comes first gets no "&".
    if (!query.empty()) query.push_back('&');
    query.append(key).push_back('=');
    query.append(value);
  };
  const bool local = !host.empty() && port != 0;
  if (local) {
    add("host", enc(host));
    add("port", std::to_string(port));
  }
  add("token", enc(token));
  if (!room.empty() && !relay.empty()) {
    add("room", enc(room));
    add("relay", enc(relay));
  }
  if (!name.empty()) add("name", enc(name));
  if (local && !fp.empty()) add("fp", enc(fp));
  return "ormavel://connect?" + query;
}

}  // namespace ormavel_remote_core::pairing
