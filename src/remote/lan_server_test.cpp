// The local server as a phone meets it: a real TLS listener on loopback, phones that are the
// independent Node test peer, and the service's start and stop around them.
#include "remote/lan_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <sstream>
#include <thread>

#include "net/testing/node_script_child.h"
#include "pty/scoped_env_for_test.h"
#include "pty/session_driver_for_test.h"
#include "remote/remote_service.h"

namespace ormavel::remote {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pty::testing::eventually;

// Runs a real RemoteService on loopback, with its files in a directory of this process and its
// credentials in memory. Phones are played by a Node child that takes one JSON command and gives
// one JSON answer, so a test steers both ends from its own thread.
class Lan : public ::testing::Test {
 protected:
  Lan() : dir_(fs::temp_directory_path() / ("remote-lan-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    env_.set("ORMAVEL_REMOTE_CONFIG_DIR", dir_.string());
    env_.set("ORMAVEL_TEST_REMOTE_BIND", "127.0.0.1");
    env_.set("ORMAVEL_TEST_REMOTE_LAN_ADDRESS", "127.0.0.1");
    env_.set("ORMAVEL_MAC_NAME", "Test Mac");
    // Nothing listens there: the relay link of a run never leaves the machine.
    env_.set("ORMAVEL_TEST_RELAY_URL", "ws://127.0.0.1:9");
    RemoteApp app;
    app.hub = std::make_shared<RemoteHub>();
    // Events can arrive from the service's threads while a test reads them, so events_ is touched
    // only under mutex_.
    app.emit = [this](std::string_view event, const nlohmann::json& payload) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event, payload);
    };
    app.write = [](std::uint32_t, std::span<const std::uint8_t>) {};
    app.resize = [](std::uint32_t, std::uint16_t, std::uint16_t) {};
    service_ = std::make_unique<RemoteService>(std::move(app), store_);
  }
  // The service goes first: its emit callback uses mutex_ and events_ through this, and its files
  // live in dir_.
  ~Lan() override {
    service_.reset();
    fs::remove_all(dir_);
  }

  // ADD_FAILURE only records the message; std::get then throws on the error text, which ends the
  // test instead of going on without a run.
  RemoteInfo start() {
    auto started = service_->start();
    if (auto* failed = std::get_if<std::string>(&started)) ADD_FAILURE() << *failed;
    return std::get<RemoteInfo>(started);
  }
  nlohmann::json probe(nlohmann::json command) { return probe_.command(command); }
  nlohmann::json phone(const RemoteInfo& info) { return phone(info.url); }
  nlohmann::json phone(const std::string& link) { return probe({{"op", "phone"}, {"link", link}}); }
  unsigned clients() { return service_->hub().clients(); }
  // A missing file reads as empty text, so searches in it simply find nothing.
  std::string file_text() {
    std::ifstream in(dir_ / "remote.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  /// A listener on the loopback port, as another program would hold it.
  static int occupy(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
  }

  fs::path dir_;
  pty::testing::ScopedEnv env_;
  std::shared_ptr<platform::MemoryCredentialStore> store_ = std::make_shared<platform::MemoryCredentialStore>();
  std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::json>> events_;
  std::unique_ptr<RemoteService> service_;
  net::testing::NodeScriptChild probe_{ORMAVEL_LAN_PROBE};
};

TEST_F(Lan, TheLinkCarriesTheAddressNameAndThePinnedCertificate) {
  const RemoteInfo info = start();
  EXPECT_EQ(info.host, "127.0.0.1");
  EXPECT_NE(info.port, 0);
  // The fingerprint is the last item of the link, so everything after the four characters of
  // "&fp=" belongs to it; an item added behind it would break the length check.
  const auto fp = info.url.substr(info.url.rfind("&fp=") + 4);
  EXPECT_EQ(fp.size(), 64u);
  EXPECT_NE(info.url.find("&name=Test%20Mac&fp="), std::string::npos) << info.url;
  // A failed join answers without an id, which value turns into 0.
  EXPECT_NE(phone(info).value("id", 0), 0);
  // The server hands the phone over only after the upgrade answer is sent, so the phone can know
  // it is in before it is counted; hence the polling.
  EXPECT_TRUE(eventually([&] { return clients() == 1; }));
}

TEST_F(Lan, TheHandshakeTakesOnlyTheTokenAndRefusesWith401) {
  const RemoteInfo info = start();
  // The token is found behind any path and among other query items, but its key is case-sensitive
  // and a longer value that merely starts with the token is refused.
  const struct {
    std::string target;
    int status;
  } cases[] = {
      {"/?token=" + info.token, 101},
      {"/other/path?x=1&token=" + info.token, 101},
      {"/?token=" + info.token + "x", 401},
      {"/?Token=" + info.token, 401},
      {"/", 401},
  };
  for (const auto& c : cases) {
    const auto answer = probe({{"op", "request"}, {"link", info.url}, {"target", c.target}});
    EXPECT_EQ(answer["status"], c.status) << c.target << " " << answer.dump();
    if (c.status == 401) {
      EXPECT_EQ(answer["body"], "認証に失敗しました");
      // Nine characters of three UTF-8 bytes each: 9 * 3 = 27, so the length must be counted in
      // bytes.
      EXPECT_EQ(answer["bodyBytes"], 27);
    }
  }
  // The server completes TLS before it reads any HTTP, so a request sent in clear never gets as
  // far as the token check.
  const auto plain = probe({{"op", "plain"}, {"link", info.url}});
  EXPECT_EQ(plain["upgraded"], false) << plain.dump();
}

TEST_F(Lan, TheTokenNeverCrossesTheNetworkInClear) {
  const RemoteInfo info = start();
  const int tap = probe({{"op", "tap"}, {"link", info.url}})["port"];
  std::string through = info.url;
  const std::string port_item = "port=" + std::to_string(info.port);
  // Only the port changes, so the phone goes through the tap while still checking the server's own
  // fingerprint.
  through.replace(through.find(port_item), port_item.size(), "port=" + std::to_string(tap));
  ASSERT_NE(phone(through).value("id", 0), 0);
  const auto seen = probe({{"op", "tapped"}, {"text", info.token}});
  // Shows that the connection really passed through the tap; without traffic, the next check would
  // hold for no reason.
  EXPECT_GT(seen["bytes"], 1000);
  EXPECT_EQ(seen["holds"], false);
}

TEST_F(Lan, APhoneThatFindsAnotherCertificateLeavesUncounted) {
  const RemoteInfo info = start();
  // The fp given here replaces the one in the link, so the server is unchanged and only the
  // phone's expectation differs.
  const auto answer = probe({{"op", "phone"}, {"link", info.url}, {"fp", std::string(64, '0')}});
  EXPECT_EQ(answer.value("error", ""), "certificate fingerprint mismatch");
  EXPECT_EQ(clients(), 0u);
}

TEST_F(Lan, StopClosesEveryPhoneAndTheListener) {
  const RemoteInfo info = start();
  const int first = phone(info)["id"];
  const int second = phone(info)["id"];
  ASSERT_TRUE(eventually([&] { return clients() == 2; }));
  service_->stop_run();
  // Code 1000 comes from the normal close in serve, reached once the peer loop ends its link; a
  // dropped socket would not give it.
  EXPECT_EQ(probe({{"op", "closed"}, {"id", first}})["code"], 1000);
  EXPECT_EQ(probe({{"op", "closed"}, {"id", second}})["code"], 1000);
  // Read without polling: the count must already be down by now, not at some later moment.
  EXPECT_EQ(clients(), 0u);
  EXPECT_TRUE(phone(info).contains("error"));
  std::lock_guard lock(mutex_);
  // The window learns of the stop through an event carrying the count 0, not only through
  // clients().
  EXPECT_NE(std::find(events_.begin(), events_.end(), std::pair<std::string, nlohmann::json>{"remote://clients", 0}),
            events_.end());
}

TEST_F(Lan, AFrameOverTheLimitClosesOnlyItsConnection) {
  const RemoteInfo info = start();
  const int big = phone(info)["id"];
  const int other = phone(info)["id"];
  // 5 MiB against the default read_message_max of 4 MiB.
  probe({{"op", "sendRaw"}, {"id", big}, {"bytes", 5 * 1024 * 1024}});
  // Closed while the phone still sends: a close frame (1009) or a reset (1006), by the timing.
  EXPECT_TRUE(probe({{"op", "closed"}, {"id", big}})["code"].is_number());
  // A null code means no close was seen within the 300 ms, so the other phone is still connected.
  EXPECT_TRUE(probe({{"op", "closed"}, {"id", other}, {"timeoutMs", 300}})["code"].is_null());
  EXPECT_TRUE(eventually([&] { return clients() == 1; }));
}

TEST_F(Lan, SilentSocketsAreCappedAndCutAtTheDeadline) {
  // Far enough off that only the cap can have closed sockets before it, however slow the machine.
  service_->lan_settings().handshake_deadline = 30s;
  const RemoteInfo info = start();
  probe({{"op", "idle"}, {"link", info.url}, {"count", 50}});
  // Beyond the handshake cap they are closed as they come.
  EXPECT_TRUE(eventually([&] { return probe({{"op", "idleOpen"}})["open"] <= 16; }, 20s));
  // No newcomer arrives any more, so the sockets still holding a place can only go through the
  // handshake deadline.
  EXPECT_TRUE(eventually([&] { return probe({{"op", "idleOpen"}})["open"] == 0; }));
  EXPECT_NE(phone(info).value("id", 0), 0);
}

TEST_F(Lan, IdleSocketsHoldingEveryHandshakePlaceNeverKeepAPhoneOut) {
  // Long enough that idle sockets still hold their places when the phones arrive; a short deadline
  // would free the places and leave eviction untested.
  service_->lan_settings().handshake_deadline = 30s;
  const RemoteInfo info = start();
  // Sockets 17 to 20 each push out the oldest one, so 4 of the 20 are closed and 16 remain.
  probe({{"op", "idle"}, {"link", info.url}, {"count", 20}});
  // Every place is held by a socket that never speaks.
  ASSERT_TRUE(eventually([&] { return probe({{"op", "idleOpen"}})["open"] == 16; }));
  // The first phone pushes out the oldest idle socket. Once joined it gives its place back,
  // leaving 15 taken, so each later phone finds one free.
  for (int i = 0; i < 3; ++i) {
    const auto joined = phone(info);
    EXPECT_NE(joined.value("id", 0), 0) << joined.dump();
  }
  EXPECT_TRUE(eventually([&] { return clients() == 3; }));
}

TEST_F(Lan, ARelayTheHostWouldNotReachStaysOutOfTheLink) {
  // Plain ws is offered only for a relay on this machine, wss for any host, and other schemes not
  // at all.
  const struct {
    const char* relay;
    bool offered;
  } cases[] = {
      {"ws://192.0.2.1:8080", false},  // the host key would cross the network in clear
      {"http://127.0.0.1:9", false},
      {"ws://127.0.0.1:9", true},
      {"ws://localhost:9", true},
      {"wss://relay.example.invalid", true},
  };
  for (const auto& c : cases) {
    env_.set("ORMAVEL_TEST_RELAY_URL", c.relay);
    const RemoteInfo info = start();
    EXPECT_EQ(info.relay, c.offered ? c.relay : "") << c.relay;
    EXPECT_EQ(info.url.find("relay=") != std::string::npos, c.offered) << info.url;
    EXPECT_EQ(info.url.find("room=") != std::string::npos, c.offered) << info.url;
    // A start during a run shares that run, so each case must end its own before the next relay
    // address can take effect.
    service_->stop_run();
  }
}

TEST_F(Lan, OutOfDescriptorsTheAcceptLoopWaitsInsteadOfSpinning) {
  const RemoteInfo info = start();
  const auto server = service_->lan_server();
  // accept_one looks at the flag only on entry, so the accept already waiting still succeeds once.
  server->set_out_of_descriptors_for_test(true);
  // The idle connection wakes the waiting accept; every later one fails at once, as it does at the
  // descriptor limit with a connection pending.
  probe({{"op", "idle"}, {"link", info.url}, {"count", 1}});
  EXPECT_TRUE(eventually([&] { return server->accept_failures() >= 1; }));
  // A slow machine only retries less often: a spinning loop would fail thousands of times.
  const unsigned failures_before = server->accept_failures();
  std::this_thread::sleep_for(1s);
  const unsigned failures = server->accept_failures() - failures_before;
  server->set_out_of_descriptors_for_test(false);
  // The waits double from 100 ms up to 1 s: after a first failure at 0, retries come at about 100,
  // 300, 700 and 1500 ms. One second therefore holds about three, and 6 leaves some slack.
  EXPECT_LE(failures, 6u);
  // The loop must recover by itself. The phone may wait in the listen queue until the current
  // back-off, at most one second, runs out.
  EXPECT_NE(phone(info).value("id", 0), 0);
}

TEST_F(Lan, ThePortIsKeptAcrossRunsAndABusyOneIsReplaced) {
  const RemoteInfo first = start();
  service_->stop_run();
  const RemoteInfo again = start();
  // The port of the first run is stored in remote.json and tried first by the next one.
  EXPECT_EQ(again.port, first.port);
  EXPECT_NE(file_text().find("\"port\": " + std::to_string(first.port)), std::string::npos) << file_text();
  service_->stop_run();

  // occupy binds without address reuse, which a closed connection lingering on the port could
  // defeat; no phone has joined so far in this test.
  const int holder = occupy(first.port);
  // Address reuse does not let the server bind a port that has a live listener, so open falls back
  // to port 0 and the system picks another.
  const RemoteInfo moved = start();
  ::close(holder);
  EXPECT_NE(moved.port, first.port);
  EXPECT_NE(file_text().find("\"port\": " + std::to_string(moved.port)), std::string::npos) << file_text();
  EXPECT_NE(phone(moved).value("id", 0), 0);
}

TEST_F(Lan, ConcurrentStartsShareOneRun) {
  auto a = std::async(std::launch::async, [&] { return start(); });
  auto b = std::async(std::launch::async, [&] { return start(); });
  const RemoteInfo one = a.get();
  const RemoteInfo two = b.get();
  // The port is the telling part: a second listener could not bind the one already held and would
  // have got another.
  EXPECT_EQ(one.port, two.port);
  EXPECT_EQ(one.url, two.url);
}

TEST_F(Lan, WithoutARouteTheLinkHasNoLocalPart) {
  env_.set("ORMAVEL_TEST_REMOTE_LAN_ADDRESS", "");
  const RemoteInfo info = start();
  EXPECT_EQ(info.host, "");
  for (const char* item : {"host=", "port=", "fp="}) EXPECT_EQ(info.url.find(item), std::string::npos) << info.url;
  // Having no local address is not a failed start: the run goes on, and the link can still carry
  // its relay part.
  EXPECT_TRUE(service_->hub().is_running());
}

// Two latches fix the order: held reports that the start has reached the hook, and release keeps
// it there until the stop and the stored setting are done.
TEST_F(Lan, AStopDuringAStartLeavesItStopped) {
  std::latch held(1);
  std::latch release(1);
  service_->set_before_running([&] {
    held.count_down();
    release.wait();
  });
  // Calls the service directly because an error text is the expected result here, which the
  // fixture's start would report as a failure.
  auto started = std::async(std::launch::async, [&] { return service_->start(); });
  held.wait();
  // Must return while the start is still held. If it waited for that start, release would never be
  // counted down and the test would hang.
  service_->stop_run();
  service_->store_enabled(false);
  release.count_down();
  EXPECT_TRUE(std::holds_alternative<std::string>(started.get()));
  EXPECT_FALSE(service_->hub().is_running());
  EXPECT_FALSE(service_->lan_server());
  // The late end of the start must not write the setting back to enabled.
  EXPECT_NE(file_text().find("\"enabled\": false"), std::string::npos) << file_text();
}

TEST_F(Lan, AHandshakeLeftFromBeforeARePairIsClosedUncounted) {
  const RemoteInfo old = start();
  // Leaves a connection that has finished TLS but not sent its request, so the server still counts
  // it as in its handshake.
  const int pending = probe({{"op", "tlsOpen"}, {"link", old.url}})["id"];
  const int phone_id = phone(old)["id"];
  ASSERT_TRUE(eventually([&] { return clients() == 1; }));
  const auto renewed = service_->reset_pairing();
  ASSERT_TRUE(std::holds_alternative<RemoteInfo>(renewed));
  EXPECT_NE(std::get<RemoteInfo>(renewed).token, old.token);
  // Even the token that was valid when this connection opened must not complete it: the stop shuts
  // every socket still in its handshake.
  const auto answer = probe({{"op", "finish"}, {"id", pending}, {"target", "/?token=" + old.token}});
  EXPECT_NE(answer["status"], 101) << answer.dump();
  EXPECT_EQ(probe({{"op", "closed"}, {"id", phone_id}})["code"], 1000);
  EXPECT_EQ(clients(), 0u);
  // The new pairing has a new certificate, on the port phones already know.
  EXPECT_EQ(std::get<RemoteInfo>(renewed).port, old.port);
  // Both links are cut at the offset found in the old one, which relies on everything before the
  // fingerprint keeping its length.
  EXPECT_NE(std::get<RemoteInfo>(renewed).url.substr(old.url.rfind("&fp=")), old.url.substr(old.url.rfind("&fp=")));
}

}  // namespace
}  // namespace ormavel::remote
