#pragma once
// Runs tests/support/fake_ai_server.mjs as a child process and speaks its line protocol: the
// same scripted AI services on 127.0.0.1 that the page tests use.
#include <nlohmann/json.hpp>

#include <string>

#include "net/testing/node_script_child.h"

namespace ormavel::net::testing {

class FakeAiServer {
 public:
  FakeAiServer() : port_(child_.read_line().at("port").get<int>()) {}

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  /// Queues a reply (see the script's header for its fields).
  void script(const nlohmann::json& reply) { child_.command({{"op", "script"}, {"reply", reply}}); }
  void set_text(const std::string& text) { child_.command({{"op", "text"}, {"text", text}}); }
  void clear() { child_.command({{"op", "clear"}}); }
  /// Every request so far: method, path, headers ([name, value] in order), body, bodyBase64.
  [[nodiscard]] nlohmann::json requests() { return child_.command({{"op", "requests"}}).at("requests"); }

 private:
  NodeScriptChild child_{ORMAVEL_FAKE_AI_SERVER};
  int port_ = 0;
};

}  // namespace ormavel::net::testing
