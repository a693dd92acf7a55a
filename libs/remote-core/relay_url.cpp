/*
 * Picks the relay address on each call, from the environment if usable, else the built-in one.
 */
#include "remote-core/relay_url.h"

#include <cstdlib>
#include <string_view>

#include "remote-core/remote_settings.h"
#include "codec/utf8.h"

namespace ormavel_remote_core {

std::string relay_url() {
  if (const char* const set = std::getenv(settings::relay_url_variable)) {
    const std::string_view value(set);
    // The trimmed text serves only the blank check; the value is returned with its spaces.
    if (ormavel::codec::is_valid_utf8(value) && !ormavel::codec::trim_white_space(value).empty()) return std::string(value);
  }
  return std::string(settings::default_relay_url);
}

}  // namespace ormavel_remote_core
