#pragma once
// Who may use the browser bridge: the page's own origin presenting this run's random token.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::host {

/// 32 random bytes from the system's secure source, as 64 hex digits; empty when the source fails.
[[nodiscard]] std::string new_bridge_token();

/// The address a restarted run keeps, so that its open pages reconnect to it: passed to the
/// program started again as "PORT TOKEN" in the environment variable kRestartAddressVariable.
struct RestartAddress {
  std::uint16_t port = 0;
  std::string token;
};
inline constexpr const char* kRestartAddressVariable = "ORMAVEL_RESTART_ADDRESS";
[[nodiscard]] std::string format_restart_address(const RestartAddress& address);
/// None unless the text is a port from 1 to 65535, one blank and a token of 64 hex digits.
[[nodiscard]] std::optional<RestartAddress> parse_restart_address(std::string_view text);

/// "http://127.0.0.1:PORT", the only origin the bridge accepts.
[[nodiscard]] std::string page_origin(std::uint16_t port);

/// The page address for a window label, carrying the token.
[[nodiscard]] std::string page_url(std::uint16_t port, std::string_view token, std::string_view label);

struct BridgeAdmission {
  enum class Verdict { admitted, not_found, forbidden };
  Verdict verdict = Verdict::forbidden;
  std::string label;  ///< the window label when admitted
  std::string page;   ///< the page instance that connects ("" when it names none)
};

/// Checks an upgrade request for "/bridge?token=...&window=...&page=...": the path, the token
/// (compared in constant time) and the Origin header. A missing window label means "main"; a page
/// id longer than 64 characters is not one.
[[nodiscard]] BridgeAdmission admit_bridge(std::string_view target, std::string_view origin,
                                           std::string_view token, std::uint16_t port);

/// Whether a request carries this run's token in its query: a request for one of the user's
/// files ("/files/...") must, and a connection that shows it is trusted from then on.
[[nodiscard]] bool carries_token(std::string_view target, std::string_view token);

}  // namespace ormavel::host
