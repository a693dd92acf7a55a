#pragma once
// Where the stock-photo services are and how long a request may take. The addresses are build
// settings; only a test build lets the environment send them to a local fake.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "net/http_client.h"

namespace ormavel::stock {

struct StockConfig {
  std::string unsplash_api;
  std::string pixabay_api;
  std::string pexels_api;
  /// The hosts that serve the services' pictures: the only ones stock_fetch_image reaches.
  std::vector<std::string> image_hosts;
  /// A silent service counts as empty once these pass.
  std::chrono::milliseconds connect_limit{std::chrono::seconds(10)};
  std::chrono::milliseconds search_limit{std::chrono::seconds(20)};
  std::chrono::milliseconds fetch_limit{std::chrono::seconds(60)};
  std::uint64_t image_cap = 32ull << 20;
  std::vector<std::string> connect_to;
  std::string ca_file;
};

/// The build's settings; a test build also reads ORMAVEL_STOCK_CONNECT_TO ("ADDRESS:PORT", where
/// every request connects) and ORMAVEL_STOCK_CA_FILE.
[[nodiscard]] StockConfig shipped_stock_config();

/// A GET of the address with the connection settings of the configuration and the given limit.
[[nodiscard]] net::HttpRequest stock_request(const StockConfig& config, std::string url, std::chrono::milliseconds limit);

}  // namespace ormavel::stock
