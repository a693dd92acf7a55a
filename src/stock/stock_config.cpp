/*
 * Builds the stock-photo configuration from build settings and turns it into HTTP requests.
 * Callers pick the time limit for each request, while the connection settings and the HTTPS rule
 * are the same for all.
 */
#include "stock/stock_config.h"

#include <cstdlib>
#include <sstream>

namespace ormavel::stock {
namespace {

// Empty entries are dropped but spaces are kept: "a,,b" gives "a" and "b", and "a, b" gives "a"
// and " b".
std::vector<std::string> split_hosts(const std::string& list) {
  std::vector<std::string> hosts;
  std::istringstream in(list);
  for (std::string host; std::getline(in, host, ',');)
    if (!host.empty()) hosts.push_back(host);
  return hosts;
}

}  // namespace

StockConfig shipped_stock_config() {
  StockConfig config;
  config.unsplash_api = ORMAVEL_STOCK_UNSPLASH_API;
  config.pixabay_api = ORMAVEL_STOCK_PIXABAY_API;
  config.pexels_api = ORMAVEL_STOCK_PEXELS_API;
  config.image_hosts = split_hosts(ORMAVEL_STOCK_IMAGE_HOSTS);
#ifdef ORMAVEL_TEST_HOOKS
  // The two empty fields in front match every host and port, so "ADDRESS:PORT" becomes
  // "::ADDRESS:PORT". A variable set to nothing counts as unset.
  if (const char* to = std::getenv("ORMAVEL_STOCK_CONNECT_TO"); to && *to) config.connect_to = {std::string("::") + to};
  if (const char* ca = std::getenv("ORMAVEL_STOCK_CA_FILE"); ca && *ca) config.ca_file = ca;
#endif
  return config;
}

net::HttpRequest stock_request(const StockConfig& config, std::string url, std::chrono::milliseconds limit) {
  net::HttpRequest request;
  request.url = std::move(url);
  request.connect_limit = config.connect_limit;
  request.total_limit = limit;
  request.connect_to = config.connect_to;
  request.ca_file = config.ca_file;
  // Holds for redirected test connections too, so a local fake must speak TLS; ca_file lets its
  // certificate be accepted.
  request.https_only = true;
  return request;
}

}  // namespace ormavel::stock
