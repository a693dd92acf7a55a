// A phone that fell behind: how fast the texts the broadcast still holds for it reach its
// connection once it reads again, when nothing else (no new output) wakes its peer loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codec/base64.h"
#include "remote/phone_text.h"
#include "remote/remote_service.h"
#include "remote/testing/phone_client.h"

int main(int argc, char** argv) {
  using namespace ormavel;
  // 24 texts of 256 KiB: about 11 MB sealed, within what the broadcast keeps (16 MiB).
  const int texts = argc > 1 ? std::atoi(argv[1]) : 24;
  const std::string config = "/tmp/remote-catch-up-bench-" + std::to_string(::getpid());
  ::setenv("ORMAVEL_REMOTE_CONFIG_DIR", config.c_str(), 1);
  // A run also opens the relay link: a loopback port nobody listens on keeps it on this machine.
  ::setenv("ORMAVEL_RELAY_URL", "ws://127.0.0.1:9", 1);

  remote::RemoteApp app;
  app.hub = std::make_shared<remote::RemoteHub>();
  app.write = [](std::uint32_t, std::span<const std::uint8_t>) {};
  app.resize = [](std::uint32_t, std::uint16_t, std::uint16_t) {};
  // The phone holds its first text back while its backlog builds up.
  app.timings.first_text_wait = std::chrono::minutes(5);
  remote::RemoteService service(std::move(app), std::make_shared<platform::MemoryCredentialStore>());
  const std::string token = std::get<remote::RemoteInfo>(service.start()).token;

  auto pair = remote::make_link();
  service.serve_peer(std::move(pair.peer));
  remote::testing::PhoneClient phone(token, std::move(pair.transport));
  std::ignore = phone.next();  // profiles
  std::ignore = phone.next();  // sessions

  constexpr std::size_t kChunk = 256 * 1024;
  const std::string chunk(kChunk, 'x');
  const auto chunk_bytes = std::span(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size());
  for (int i = 0; i < texts; ++i) service.hub().broadcast(remote::data_message("output", 1, codec::base64_encode(chunk_bytes)));

  const auto start = std::chrono::steady_clock::now();
  phone.say({{"type", "ping"}});
  int taken = 0;
  std::uint64_t bytes = 0;
  while (taken < texts) {
    auto text = phone.transport().take_outbound(std::chrono::seconds(120));
    if (!text) break;
    bytes += text->size();
    ++taken;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("remote_catch_up_bench: %d texts of 256 KiB output held for a phone that had fallen behind\n", texts);
  std::printf("  %d of %d texts (%.1f MB sealed) in %.2f s: %.1f MB/s\n", taken, texts, static_cast<double>(bytes) / 1e6,
              seconds, static_cast<double>(bytes) / 1e6 / seconds);
  service.shut_down();
  std::filesystem::remove_all(config);
  return taken == texts ? 0 : 1;
}
