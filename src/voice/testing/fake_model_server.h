#pragma once
// Runs tests/support/fake_model_server.mjs as a child process: model files served on 127.0.0.1
// with scripted deliveries (see the script's header).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "net/testing/node_script_child.h"
#include "voice/voice_settings.h"

namespace ormavel::voice::testing {

class FakeModelServer {
 public:
  FakeModelServer() { child_.read_line(); }

  /// Serves a file of that size and gives the spec that pins it; header "refused" (whisper.cpp
  /// turns it down) or "aborting" (whisper.cpp ends its process on it).
  VoiceModelSpec serve(const std::string& key, const std::string& file, std::uint64_t size,
                       const std::string& header = "refused") {
    const auto served = child_.command({{"op", "model"}, {"name", file}, {"size", size}, {"header", header}});
    return {key, file, served.at("url").get<std::string>(), 4, size, served.at("sha256").get<std::string>()};
  }
  void script(const std::vector<std::string>& deliveries) { child_.command({{"op", "script"}, {"deliveries", deliveries}}); }
  /// Every request so far: [{path, range}].
  [[nodiscard]] nlohmann::json requests() { return child_.command({{"op", "requests"}}).at("requests"); }
  void clear() { child_.command({{"op", "clear"}}); }

 private:
  net::testing::NodeScriptChild child_{ORMAVEL_FAKE_MODEL_SERVER};
};

}  // namespace ormavel::voice::testing
