#pragma once
// Runs tests/support/fake_stock_server.mjs and speaks its line protocol.
#include <nlohmann/json.hpp>

#include <string>

#include "net/testing/node_script_child.h"
#include "stock/stock_config.h"

namespace ormavel::stock::testing {

class FakeStockServer {
 public:
  FakeStockServer() {
    const auto hello = child_.read_line();
    port_ = hello.at("port").get<int>();
    ca_ = hello.at("ca").get<std::string>();
  }

  /// The shipped addresses, sent here, with the run's CA and short limits.
  [[nodiscard]] StockConfig config() const {
    StockConfig config = shipped_stock_config();
    config.connect_to = {"::127.0.0.1:" + std::to_string(port_)};
    config.ca_file = ca_;
    config.search_limit = std::chrono::seconds(3);
    config.fetch_limit = std::chrono::seconds(3);
    return config;
  }

  /// Queues a reply (see the script's header for its fields).
  void script(const nlohmann::json& reply) { child_.command({{"op", "script"}, {"reply", reply}}); }
  void clear() { child_.command({{"op", "clear"}}); }
  /// Every request so far: host, hostHeader, path, query (raw), authorization.
  [[nodiscard]] nlohmann::json requests() { return child_.command({{"op", "requests"}}).at("requests"); }

 private:
  net::testing::NodeScriptChild child_{ORMAVEL_FAKE_STOCK_SERVER};
  int port_ = 0;
  std::string ca_;
};

}  // namespace ormavel::stock::testing
