// The relay link against a fake relay on 127.0.0.1, on a short clock: phones it announces reach
// real peer loops of the run, and the link comes back by itself after every kind of failure.
#include "remote/relay_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "base/testing/eventually.h"
#include "net/testing/node_script_child.h"
#include "pty/thread_group.h"
#include "remote-core/relay.h"
#include "remote/peer.h"
#include "remote/testing/phone_client.h"

namespace ormavel::remote {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr const char* kToken = "relay-test-token-0123456789abcdef";

using base::testing::eventually;
using base::testing::kHungAfter;

class FakeRelay {
 public:
  explicit FakeRelay(bool tls = false) : child_(start(tls)) {
    const Json hello = child_->read_line();
    port_ = hello.at("port").get<int>();
    url_ = hello.at("url").get<std::string>();
    if (hello.at("ca").is_string()) ca_ = hello.at("ca").get<std::string>();
  }

  [[nodiscard]] const std::string& url() const { return url_; }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] const std::string& ca() const { return ca_; }
  void mode(const std::string& mode) { child_->command({{"op", "mode"}, {"mode", mode}}); }
  void send(const Json& frame) { child_->command({{"op", "send"}, {"frame", frame.dump()}}); }
  void send_text(const std::string& frame) { child_->command({{"op", "send"}, {"frame", frame}}); }
  void drop() { child_->command({{"op", "drop"}}); }
  void freeze() { child_->command({{"op", "freeze"}}); }
  void thaw() { child_->command({{"op", "thaw"}}); }
  void clear() { child_->command({{"op", "clear"}}); }
  [[nodiscard]] Json state() { return child_->command({{"op", "state"}}); }
  /// The host frames so far, parsed (binary and unparsable ones left out).
  [[nodiscard]] std::vector<Json> from_host() {
    std::vector<Json> frames;
    const Json now = state();
    for (const Json& text : now.at("fromHost")) {
      if (text.is_string()) frames.push_back(Json::parse(text.get<std::string>(), nullptr, false));
    }
    return frames;
  }

 private:
  static std::unique_ptr<net::testing::NodeScriptChild> start(bool tls) {
    if (tls) ::setenv("FAKE_RELAY_TLS", "1", 1);
    auto child = std::make_unique<net::testing::NodeScriptChild>(ORMAVEL_FAKE_RELAY);
    ::unsetenv("FAKE_RELAY_TLS");
    return child;
  }

  std::unique_ptr<net::testing::NodeScriptChild> child_;
  int port_ = 0;
  std::string url_;
  std::string ca_;
};

/// A hub with a run, its events, and the relay link of that run on a thread of its own.
class RelayLinkTest : public ::testing::Test {
 protected:
  RelayLinkTest() {
    app_.hub = std::make_shared<RemoteHub>();
    app_.emit = [this](std::string_view event, const Json& payload) {
      std::lock_guard lock(mutex_);
      events_.emplace_back(std::string(event), payload);
    };
    app_.spawn = [this](std::function<void()> task) { tasks_.start(std::move(task)); };
    app_.write = [](std::uint32_t, std::span<const std::uint8_t>) {};
    app_.resize = [](std::uint32_t, std::uint16_t, std::uint16_t) {};
    timings_.first_backoff = 50ms;
    timings_.longest_backoff = 400ms;
    timings_.ping_period = 10s;
    timings_.attempt_deadline = 5s;
    timings_.close_wait = 2s;
  }
  ~RelayLinkTest() override {
    app_.hub->set_running(std::nullopt);
    for (auto& link : links_) link.join();
    tasks_.stop_and_join();
  }

  /// Starts a run (replacing any) and its relay link toward url.
  void start_run(const std::string& url, const std::string& ca = "") {
    remote::Run run;
    run.broadcast = std::make_shared<Broadcast>(kBroadcastMessages, broadcast_bytes_);
    run.info.token = kToken;
    run.sealer = std::make_shared<const ormavel_remote_core::crypto::Sealer>(
        ormavel_remote_core::crypto::Sealer::from_token(kToken));
    app_.hub->set_running(std::move(run));
    const remote::Run current = *app_.hub->run();
    const relay::RelayTarget target{ormavel_remote_core::relay::host_url(url, "room1", "hostkey1"), ca};
    links_.emplace_back([this, current, target] {
      relay::run(app_, current, target, [this](PeerLink link) {
        app_.spawn([this, link = std::move(link)]() mutable { peer::serve(app_, std::move(link)); });
      }, timings_);
    });
  }
  /// Ends the run as stop does, and waits for its link to finish.
  void stop_run() {
    app_.hub->set_running(std::nullopt);
    for (auto& link : links_) link.join();
    links_.clear();
  }

  [[nodiscard]] std::vector<Json> events(const std::string& name) {
    std::lock_guard lock(mutex_);
    std::vector<Json> out;
    for (const auto& [event, payload] : events_) {
      if (event == name) out.push_back(payload);
    }
    return out;
  }

  /// A phone's first text through the relay for client c: counts the phone in.
  void phone_says_hello(FakeRelay& relay, std::uint64_t c) {
    relay.send({{"c", c}, {"d", phone_.seal(R"({"type":"ping"})")}});
  }
  /// Messages the host sent to client c, opened.
  std::vector<Json> messages_to(FakeRelay& relay, std::uint64_t c) {
    std::vector<Json> out;
    for (const Json& frame : relay.from_host()) {
      if (frame.is_object() && frame.value("c", Json()) == c) {
        if (auto plain = phone_.open(frame.at("d").get<std::string>())) out.push_back(Json::parse(*plain));
      }
    }
    return out;
  }

  RemoteApp app_;
  relay::RelayTimings timings_;
  std::size_t broadcast_bytes_ = kBroadcastBytes;
  testing::PhoneClient phone_{kToken, make_link().transport};

 private:
  pty::ThreadGroup tasks_;
  std::vector<std::thread> links_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, Json>> events_;
};

TEST_F(RelayLinkTest, RelayThatRefusesIsRetriedAfterGrowingWaitsAndNeverReportedOnline) {
  FakeRelay relay;
  relay.mode("refuse");
  timings_.first_backoff = 200ms;
  timings_.longest_backoff = 800ms;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return relay.state().at("attempts").size() >= 6; }));
  const Json attempts = relay.state().at("attempts");
  std::vector<double> gaps;
  for (std::size_t i = 1; i < 6; ++i) gaps.push_back(attempts[i].at("at").get<double>() - attempts[i - 1].at("at").get<double>());
  // Waits of 200, 400, 800, 800, 800 ms: doubled after each attempt, never past the longest.
  const std::vector<double> expected{200, 400, 800, 800, 800};
  for (std::size_t i = 0; i < gaps.size(); ++i) EXPECT_GE(gaps[i], expected[i] * 0.95) << "wait " << i;
  EXPECT_LT(gaps[4], 1600) << "the wait stops growing at the longest";
  EXPECT_EQ(attempts[0].at("path"), "/v1/room/room1/host");
  EXPECT_TRUE(events("remote://relay").empty());
  EXPECT_FALSE(app_.hub->relay_online());
}

TEST_F(RelayLinkTest, FramesFromTheRelayOpenFeedAndCloseThePeerLoopsOfItsClients) {
  FakeRelay relay;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
  EXPECT_EQ(events("remote://relay"), std::vector<Json>{true});
  EXPECT_EQ(relay.state().at("hostOpens")[0].at("key"), "hostkey1");

  // Opened, then fed: the peer loop counts the phone in and answers with frames for c 7.
  relay.send({{"c", 7}, {"ev", "open"}});
  phone_says_hello(relay, 7);
  ASSERT_TRUE(eventually([&] { return app_.hub->clients() == 1; }));
  ASSERT_TRUE(eventually([&] { return messages_to(relay, 7).size() >= 2; }));
  EXPECT_EQ(messages_to(relay, 7)[0].at("type"), "profiles");

  // Frames that change nothing: data for a number never opened, a close for one, another event,
  // no d and no ev, frames that are not relay frames at all.
  for (const std::string odd : {R"({"c":9,"d":"x"})", R"({"c":9,"ev":"close"})", R"({"c":7,"ev":"restart"})",
                                R"({"c":7})", R"({"c":-1,"ev":"close"})", "not json", R"([7,null,"close","x"])"}) {
    relay.send_text(odd);
  }
  // An open whose d is not delivered: client 8 gets the lists, as every phone does, but never
  // counts in.
  relay.send({{"c", 8}, {"ev", "open"}, {"d", phone_.seal(R"({"type":"ping"})")}});
  ASSERT_TRUE(eventually([&] { return messages_to(relay, 8).size() == 2; }));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app_.hub->clients(), 1u);
  EXPECT_EQ(messages_to(relay, 8)[1].at("type"), "sessions");
  EXPECT_TRUE(app_.hub->relay_online());

  // A second open for 7 ends the first client (its clean-up runs) and serves the new one.
  relay.send({{"c", 7}, {"ev", "open"}});
  ASSERT_TRUE(eventually([&] { return events("remote://clients").size() == 2; }));
  phone_says_hello(relay, 7);
  ASSERT_TRUE(eventually([&] { return app_.hub->clients() == 1; }));

  relay.send({{"c", 7}, {"ev", "close"}});
  ASSERT_TRUE(eventually([&] { return events("remote://clients").size() == 4; }));
  EXPECT_EQ(events("remote://clients"), (std::vector<Json>{1, 0, 1, 0}));
  EXPECT_EQ(relay.state().at("hostOpens").size(), 1u);
}

TEST_F(RelayLinkTest, DroppedConnectionEndsEveryClientOnceAndComesBack) {
  FakeRelay relay;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
  for (std::uint64_t c : {1, 2, 3}) {
    relay.send({{"c", c}, {"ev", "open"}});
    phone_says_hello(relay, c);
  }
  ASSERT_TRUE(eventually([&] { return app_.hub->clients() == 3; }));

  relay.drop();
  ASSERT_TRUE(eventually([&] { return app_.hub->clients() == 0; }));
  ASSERT_TRUE(eventually([&] { return relay.state().at("hostOpens").size() == 2; }));
  // One clean-up each: three counts down, told from three peer loops in whatever order they end.
  ASSERT_TRUE(eventually([&] { return events("remote://clients").size() == 6 && events("remote://relay").size() == 3; }))
      << events("remote://clients").size() << " " << events("remote://relay").size();
  auto counts = events("remote://clients");
  ASSERT_EQ(counts.size(), 6u);
  std::sort(counts.begin() + 3, counts.end());
  EXPECT_EQ(counts, (std::vector<Json>{1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(events("remote://relay"), (std::vector<Json>{true, false, true}));
}

TEST_F(RelayLinkTest, StopEndsTheLinkAtOnceWhetherWaitingOrConnected) {
  FakeRelay relay;
  relay.mode("refuse");
  timings_.first_backoff = std::chrono::hours(1);
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return relay.state().at("attempts").size() == 1; }));
  auto began = std::chrono::steady_clock::now();
  stop_run();
  EXPECT_LT(std::chrono::steady_clock::now() - began, kHungAfter) << "a stop does not wait out the back-off";
  EXPECT_EQ(relay.state().at("attempts").size(), 1u);

  relay.mode("normal");
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
  relay.send({{"c", 4}, {"ev", "open"}});
  phone_says_hello(relay, 4);
  ASSERT_TRUE(eventually([&] { return app_.hub->clients() == 1; }));
  stop_run();
  ASSERT_TRUE(eventually([&] { return relay.state().at("hostCloses").size() == 1; }));
  const Json state = relay.state();
  EXPECT_EQ(state.at("hostCloses")[0].at("code"), 1000) << "a close frame, not a dropped connection";
  EXPECT_EQ(state.at("hostOpens").size(), 1u);
  EXPECT_FALSE(app_.hub->relay_online());
  // The stop itself tells the windows; the ended run's link adds nothing.
  EXPECT_EQ(events("remote://relay"), std::vector<Json>{true});
}

TEST_F(RelayLinkTest, StalledHandshakeIsGivenUpAtTheDeadlineAndTriedAgain) {
  FakeRelay relay;
  relay.mode("stall");
  timings_.attempt_deadline = 400ms;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return relay.state().at("attempts").size() >= 2; }));
  const Json attempts = relay.state().at("attempts");
  EXPECT_GE(attempts[1].at("at").get<double>() - attempts[0].at("at").get<double>(), 400 * 0.95);
  relay.mode("normal");
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
}

TEST_F(RelayLinkTest, PingsGoOutEachPeriodAndAMissingPongLosesTheConnection) {
  FakeRelay relay;
  timings_.ping_period = 400ms;  // long enough that a loaded machine answers every pong in time
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return relay.state().at("pings").get<int>() >= 4; }));
  EXPECT_EQ(relay.state().at("hostOpens").size(), 1u) << "answered pings keep the connection";

  relay.mode("nopong");
  ASSERT_TRUE(eventually([&] { return relay.state().at("hostOpens").size() >= 2; }));
  // The relay sees the new connection before the link reports itself online again.
  const std::vector<Json> offline_then_back{true, false, true};
  EXPECT_TRUE(eventually([&] { return events("remote://relay") == offline_then_back; }))
      << Json(events("remote://relay"));
}

TEST_F(RelayLinkTest, RelayThatStopsReadingHoldsThePhonesBackInsteadOfQueueingWithoutEnd) {
  FakeRelay relay;
  broadcast_bytes_ = 4 * 1024 * 1024;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
  relay.send({{"c", 1}, {"ev", "open"}});
  phone_says_hello(relay, 1);
  ASSERT_TRUE(eventually([&] { return messages_to(relay, 1).size() >= 2; }));

  // A busy shell while the relay reads nothing: far more output than every queue on the way holds.
  relay.freeze();
  const std::vector<std::uint8_t> chunk(64 * 1024, 'x');
  for (int i = 0; i < 768; ++i) app_.hub->push_output(1, chunk);
  relay.clear();
  relay.thaw();
  // The phone fell behind like a slow phone on the local network: it is brought up to date with
  // fresh lists, which happens only when the host stopped taking its texts while the relay was stuck.
  const auto lists_seen = [&] {
    const auto messages = messages_to(relay, 1);
    return std::count_if(messages.begin(), messages.end(), [](const Json& m) { return m.at("type") == "profiles"; });
  };
  EXPECT_TRUE(eventually([&] { return lists_seen() >= 1; }));
}

TEST_F(RelayLinkTest, EndedRunClosingLateDoesNotMarkTheNextRunOffline) {
  FakeRelay relay;
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
  relay.freeze();  // the old connection's close frame goes unanswered until the close wait ends
  start_run(relay.url());
  ASSERT_TRUE(eventually([&] { return relay.state().at("hostOpens").size() == 2 && app_.hub->relay_online(); }));
  ASSERT_TRUE(eventually([&] { return relay.state().at("hostCloses").size() == 1; }, timings_.close_wait + kHungAfter));
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(app_.hub->relay_online());
  EXPECT_EQ(events("remote://relay").back(), true);
}

TEST_F(RelayLinkTest, SecureRelayMustChainToTheTrustedCertificatesAndCarryTheName) {
  FakeRelay relay(/*tls=*/true);
  const std::string by_address = "wss://127.0.0.1:" + std::to_string(relay.port());
  struct Case {
    const char* what;
    std::string url;
    std::string ca;
    bool joins;
  };
  const std::vector<Case> cases{
      {"trusted CA and its name", relay.url(), relay.ca(), true},
      {"the system's store does not know the CA", relay.url(), "", false},
      {"a name the certificate does not carry", by_address, relay.ca(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_run(c.url, c.ca);
    if (c.joins) {
      ASSERT_TRUE(eventually([&] { return app_.hub->relay_online(); }));
      EXPECT_EQ(relay.state().at("attempts").back().at("sni"), "localhost");
    } else {
      std::this_thread::sleep_for(600ms);
      EXPECT_FALSE(app_.hub->relay_online());
    }
    stop_run();
  }
  EXPECT_EQ(relay.state().at("hostOpens").size(), 1u);
}

}  // namespace
}  // namespace ormavel::remote
