/*
 * Splits the request target's query at each '&' and reports whether some part named exactly
 * "token" carries the expected value.
 */
#include "remote/lan_token.h"

#include "remote-core/secret_compare.h"

namespace ormavel::remote {

bool check_token(std::string_view token, std::string_view target) {
  const auto question = target.find('?');
  if (question == std::string_view::npos) return false;
  std::string_view query = target.substr(question + 1);
  bool matched = false;
  for (;;) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    const auto equals = part.find('=');
    if (equals != std::string_view::npos && part.substr(0, equals) == "token") {
      matched |= ormavel_remote_core::crypto::secrets_equal(part.substr(equals + 1), token);
    }
    // Without a further '&' the part above was the whole rest, so the last one is compared too.
    if (amp == std::string_view::npos) return matched;
    query.remove_prefix(amp + 1);
  }
}

}  // namespace ormavel::remote
