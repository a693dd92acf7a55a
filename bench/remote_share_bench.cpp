// A real shell's output rate to the page with remote sharing stopped, running with no phone, and
// running with 8 phones that take every text sent to them.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/fake_window_host.h"
#include "pty/daemon_link.h"
#include "pty/pty_io.h"
#include "pty/pty_manager.h"
#include "pty/pty_spawn.h"
#include "remote/remote_service.h"
#include "remote/testing/phone_client.h"

namespace {

using namespace ormavel;
using namespace std::chrono_literals;

// Typed commands spell this mark differently, so the terminal's echo of the command line does not
// count as the end.
constexpr const char* kEndMark = "END9MARK";

/// A page that parses every batch at once and watches for the end mark.
class Page : public host::testing::FakeWindowHost {
 public:
  // Runs on the sender's thread while measure() polls done(), so the counters change under the
  // mutex.
  void send_output(std::string_view label, std::string_view, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    {
      std::lock_guard lock(mutex);
      bytes_ += bytes.size();
      tail_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      // The mark is 8 bytes long, so a 64-byte tail also finds one that is split between two
      // batches, such as "END9" and then "MARK".
      if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
      if (tail_.find(kEndMark) != std::string::npos) done_ = true;
    }
    // Grants back exactly the batch's size, after the lock is released, so a call into the manager
    // never happens while this mutex is held.
    pty::grant_output(*manager, label, id, bytes.size());
  }
  void emit_to(std::string_view, std::string_view, const host::Json&) override {}
  void emit_all(std::string_view, const host::Json&) override {}
  bool done() {
    std::lock_guard lock(mutex);
    return done_;
  }
  std::uint64_t bytes() {
    std::lock_guard lock(mutex);
    return bytes_;
  }
  // Clears done_ as well as the counters: the page is shared by all three runs, and a flag left
  // from the last one would end the next at once.
  void reset() {
    std::lock_guard lock(mutex);
    bytes_ = 0;
    tail_.clear();
    done_ = false;
  }
  pty::PtyManager* manager = nullptr;

 private:
  std::uint64_t bytes_ = 0;
  std::string tail_;
  bool done_ = false;
};

/// MB/s of `seq` through one direct session to the page.
double measure(pty::PtyManager& manager, pty::DaemonLink& link, Page& page, long lines) {
  auto spawned = pty::spawn::pty_spawn(manager, link, page, "main", pty::SpawnRequest{});
  // std::get throws if the spawn gave another alternative, so a failed spawn ends the benchmark
  // instead of printing a rate.
  const std::uint32_t id = std::get<pty::SpawnResult>(spawned).id;
  // Gives the shell time to start and print its prompt, which reset() then drops from the count.
  std::this_thread::sleep_for(300ms);
  page.reset();
  // The shell turns $((9)) into 9, so END9MARK appears in the output of echo but not in the echoed
  // command.
  const std::string command = "seq 1 " + std::to_string(lines) + "; echo END$((9))MARK\n";
  const auto start = std::chrono::steady_clock::now();
  std::ignore = pty::io::write_bytes(manager, id, {reinterpret_cast<const std::uint8_t*>(command.data()), command.size()});
  while (!page.done()) std::this_thread::sleep_for(1ms);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ignore = pty::io::pty_kill(manager, id);
  // Decimal megabytes: 25,000,000 bytes in 0.5 s give 50 MB/s.
  return static_cast<double>(page.bytes()) / 1e6 / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const long lines = argc > 1 ? std::atol(argv[1]) : 3000000;
  ::setenv("SHELL", "/bin/sh", 1);
  ::unsetenv("ENV");
  // The process id keeps two runs at the same time out of each other's folder.
  const std::string config = "/tmp/remote-share-bench-" + std::to_string(::getpid());
  ::setenv("ORMAVEL_REMOTE_CONFIG_DIR", config.c_str(), 1);
  // A run also opens the relay link: a loopback port nobody listens on keeps it on this machine.
  ::setenv("ORMAVEL_RELAY_URL", "ws://127.0.0.1:9", 1);

  auto manager = std::make_shared<pty::PtyManager>();
  pty::DaemonLink link;
  Page page;
  // Must be set before the first session, because send_output dereferences it for each batch.
  page.manager = manager.get();
  // The same label that measure() spawns its sessions for.
  page.host::testing::FakeWindowHost::open = {"main"};
  remote::RemoteApp app;
  app.hub = std::make_shared<remote::RemoteHub>();
  // The hub observes the manager from before the first run, so the baseline differs from the later
  // runs in whether the service is started, not in whether an observer is set.
  manager->set_observer(app.hub);
  // Input and resizes from phones go nowhere; the benchmark itself types into the shell.
  app.write = [](std::uint32_t, std::span<const std::uint8_t>) {};
  app.resize = [](std::uint32_t, std::uint16_t, std::uint16_t) {};
  remote::RemoteService service(std::move(app), std::make_shared<platform::MemoryCredentialStore>());

  // Has to come before start(), as this is the figure the other two are compared with.
  const double stopped = measure(*manager, link, page, lines);
  const std::string token = std::get<remote::RemoteInfo>(service.start()).token;
  const double no_phone = measure(*manager, link, page, lines);

  // Filled completely before a reader starts: the readers hold references to the elements, and a
  // growing vector would move them.
  std::vector<remote::testing::PhoneClient> phones;
  std::vector<std::thread> readers;
  std::atomic<bool> stop{false};
  for (int i = 0; i < 8; ++i) {
    // One end of each link goes to the service and the other to the phone.
    auto pair = remote::make_link();
    service.serve_peer(std::move(pair.peer));
    phones.emplace_back(token, std::move(pair.transport));
    phones.back().say({{"type", "ping"}});
  }
  std::atomic<std::uint64_t> received{0};
  for (auto& phone : phones) {
    readers.emplace_back([&phone, &stop, &received] {
      while (!stop) {
        // The 50 ms limit lets a reader with nothing to take look at the stop flag again.
        if (auto text = phone.transport().take_outbound(50ms)) received += text->size();
      }
    });
  }
  const double eight_phones = measure(*manager, link, page, lines);
  // Set before the joins, which would otherwise wait for loops that do not end; after them the
  // received total is final.
  stop = true;
  for (auto& r : readers) r.join();

  std::printf("remote_share_bench: seq 1 %ld through a real shell to the page\n", lines);
  std::printf("  sharing stopped:      %8.1f MB/s\n", stopped);
  // With 200 MB/s stopped and 190 MB/s here, this prints 95 %.
  std::printf("  running, no phone:    %8.1f MB/s (%.0f %%)\n", no_phone, 100 * no_phone / stopped);
  std::printf("  running, 8 phones:    %8.1f MB/s (%.0f %%), %.1f MB of sealed texts taken by the phones\n", eight_phones,
              100 * eight_phones / stopped, static_cast<double>(received) / 1e6);
  // The service goes before the manager it observes through the hub, and the folder is removed
  // once both are down.
  service.shut_down();
  manager->shut_down();
  std::filesystem::remove_all(config);
  return 0;
}
