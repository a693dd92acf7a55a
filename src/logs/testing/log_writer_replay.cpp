// Replays a script of output batches through a SessionLogWriter on a manual clock and prints each
// append as one JSON line, so the page's test can hold the native writer against its own.
//
// Script lines on standard input (HEX: the bytes in hexadecimal, possibly none):
//   start MS      the clock's start, in milliseconds since the epoch (before anything else)
//   write HEX     one output batch
//   wait MS       moves the clock on, running the flush when it comes due
//   profile HEX   the profile name from now on (UTF-8)
//   stop          stops the writer
// Each append: {"at":MS,"profile":"...","day":"YYYY-MM-DD","text":"..."}
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "logs/session_log_writer.h"
#include "logs/testing/manual_time.h"

namespace {

using ormavel::logs::Failure;
using ormavel::logs::SessionLogHooks;
using ormavel::logs::SessionLogWriter;
using ormavel::logs::testing::ManualTime;

std::optional<std::string> from_hex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    std::size_t used = 0;
    try {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), &used, 16));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (used != 2) return std::nullopt;
  }
  return bytes;
}

long long epoch_ms(std::chrono::system_clock::time_point at) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

int fail(const std::string& line) {
  std::cerr << "log_writer_replay: cannot read the line: " << line << "\n";
  return 2;
}

}  // namespace

int main() try {
  std::unique_ptr<ManualTime> time;
  std::unique_ptr<SessionLogWriter> writer;
  std::string profile;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb >> arg;
    if (verb == "start" && !time) {
      time = std::make_unique<ManualTime>(std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(arg))));
      writer = std::make_unique<SessionLogWriter>(SessionLogHooks{
          .now = [&] { return time->now(); },
          .schedule = [&](auto delay, auto task) { return time->schedule(delay, std::move(task)); },
          .profile_name = [&] { return profile; },
          .append =
              [&](std::string_view name, std::string_view day, std::string_view text) -> Failure {
                const nlohmann::json append{{"at", epoch_ms(time->now())}, {"profile", name}, {"day", day}, {"text", text}};
                std::cout << append.dump() << "\n";
                return std::nullopt;
              },
          .failed = [](const std::string&) {},
      });
    } else if (!time) {
      return fail(line);
    } else if (verb == "write") {
      const auto bytes = from_hex(arg);
      if (!bytes) return fail(line);
      writer->write(*bytes);
    } else if (verb == "wait") {
      time->advance(std::chrono::milliseconds(std::stoll(arg)));
    } else if (verb == "profile") {
      const auto name = from_hex(arg);
      if (!name) return fail(line);
      profile = *name;
    } else if (verb == "stop") {
      writer->stop();
    } else {
      return fail(line);
    }
  }
  writer.reset();
  return 0;
} catch (const std::exception& e) {
  std::cerr << "log_writer_replay: " << e.what() << "\n";
  return 2;
}
