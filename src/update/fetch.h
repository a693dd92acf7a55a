#pragma once
// Downloads over HTTPS with libcurl (certificates and host names verified), or plain HTTP to
// 127.0.0.0/8 only; never follows a redirect and stops past a byte limit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ormavel::update {

struct FetchHooks {
  /// Once the body starts: its announced length, 0 when the server sent none.
  std::function<void(std::uint64_t)> on_start;
  /// Each piece of the body as it arrives.
  std::function<void(std::size_t)> on_chunk;
  /// Asked while the transfer runs; true ends it with an error.
  std::function<bool()> should_stop;
};

/// Why an address may not be fetched: a scheme other than https, or http to a host other than
/// an IPv4 address in 127.0.0.0/8. None when it may.
[[nodiscard]] std::optional<std::string> refuse_address(std::string_view url);

/// The whole body of a successful (2xx) answer, or why there is none. More than limit bytes
/// (announced or received) end the transfer with an error.
[[nodiscard]] std::variant<std::vector<std::uint8_t>, std::string> fetch(const std::string& url, std::uint64_t limit,
                                                                         const FetchHooks& hooks = {});

}  // namespace ormavel::update
