// Phones on links to a running hub, typing into real shells on real terminals.
#include "remote/peer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/testing/eventually.h"
#include "codec/base64.h"
#include "core/dispatcher.h"
#include "host/testing/fake_window_host.h"
#include "pty/daemon_link.h"
#include "pty/pty_commands.h"
#include "pty/pty_io.h"
#include "pty/pty_manager.h"
#include "pty/scoped_env_for_test.h"
#include "pty/session_driver_for_test.h"
#include "remote/phone_text.h"
#include "remote/remote_service.h"
#include "remote/testing/phone_client.h"

namespace ormavel::remote {
namespace {

using namespace std::chrono_literals;
using base::testing::eventually;
using base::testing::kHungAfter;
using testing::PhoneClient;

/// A page that parses everything at once and keeps only the remote events and output byte counts.
class Windows : public host::testing::FakeWindowHost {
 public:
  // Records the bytes, then grants the whole count back as a page that has parsed them would. The
  // grant comes after the lock is released, so output sent from inside it could enter here again.
  void send_output(std::string_view label, std::string_view, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    {
      std::lock_guard lock(mutex);
      page_output[id].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    pty::grant_output(*manager, label, id, bytes.size());
  }
  // Returns copies of the payloads in the order they were emitted, since peers go on emitting from
  // other threads while a test compares them.
  std::vector<nlohmann::json> remote_events(const std::string& name) {
    std::lock_guard lock(mutex);
    std::vector<nlohmann::json> out;
    for (const auto& e : events) {
      if (e.event == name) out.push_back(e.payload);
    }
    return out;
  }
  // An id without output yet gives an empty text, which is what the wait for a shell's prompt
  // relies on.
  std::string page(std::uint32_t id) {
    std::lock_guard lock(mutex);
    return page_output[id];
  }
  std::shared_ptr<pty::PtyManager> manager;
  std::map<std::uint32_t, std::string> page_output;
};

/// Small bounds, so a few megabytes of output overrun them.
constexpr std::size_t kTestBroadcastBytes = 1024 * 1024;
constexpr std::size_t kTestQueueBytes = 256 * 1024;

// A whole host without a window: a real PtyManager with the hub as its observer, a RemoteService
// on top, and Windows recording what the page would get. A test calls start() for the token,
// spawn_shell() if it needs a terminal, and then connect() or joined() for each phone.
class Phones : public ::testing::Test {
 protected:
  Phones() : config_(std::filesystem::temp_directory_path() / ("remote-peer-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(config_);
    env_.set("HOME", config_.string());
    env_.set("SHELL", "/bin/sh");
    // An interactive sh runs the file ENV names at start-up, whose output could mix with what the
    // tests look for.
    env_.set("ENV", std::nullopt);
    env_.set("ORMAVEL_REMOTE_CONFIG_DIR", config_.string());
    // The run's own transports stay on this machine: nothing listens at the relay address.
    env_.set("ORMAVEL_TEST_REMOTE_BIND", "127.0.0.1");
    env_.set("ORMAVEL_TEST_RELAY_URL", "ws://127.0.0.1:9");
    windows_.manager = manager_;
    windows_.host::testing::FakeWindowHost::open = {"main"};
    state_.manage("DaemonLink", std::make_shared<pty::DaemonLink>());
    state_.manage("PtyManager", manager_);
    pty::register_pty_commands(dispatcher_, runtime_);
    RemoteApp app;
    app.hub = std::make_shared<RemoteHub>([this](unsigned count) { holds_.push_back(count); });
    manager_->set_observer(app.hub);
    app.write = [this](std::uint32_t id, std::span<const std::uint8_t> bytes) {
      std::ignore = pty::io::write_bytes(*manager_, id, bytes);
    };
    // The record puts columns before rows, the reverse of the call: a resize to 20 rows and 60
    // columns of session 4 is kept as {4, 60, 20}.
    app.resize = [this](std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
      resizes_.push_back({id, cols, rows});
      std::ignore = pty::io::resize_raw(*manager_, id, rows, cols);
    };
    // All three are well under a second, so the tests that sit out a wait stay short.
    app.timings = {300ms, 200ms, 300ms};
    app.broadcast_bytes = kTestBroadcastBytes;
    service_ = std::make_unique<RemoteService>(std::move(app), store_);
    service_->set_events(&windows_);
  }
  // The service goes first because its peers write to the manager's sessions; the folder both may
  // use is removed last.
  ~Phones() override {
    service_->shut_down();
    manager_->shut_down();
    std::filesystem::remove_all(config_);
  }

  // A failed start is reported by the expectation, and std::get then throws, so the test does not
  // go on with an empty token.
  std::string start() {
    auto started = service_->start();
    EXPECT_TRUE(std::holds_alternative<RemoteInfo>(started));
    return std::get<RemoteInfo>(started).token;
  }

  // Hands the peer's end to the service and keeps the transport's end in the client, so the phone
  // talks to the peer loop with no network between them. Nothing has been said yet: the peer is
  // still waiting for a text that opens.
  PhoneClient connect(const std::string& token, std::size_t queue_bytes = kPeerQueueBytes) {
    auto link = make_link(queue_bytes);
    service_->serve_peer(std::move(link.peer));
    return PhoneClient(token, std::move(link.transport));
  }

  /// A phone that read its first two messages and is counted in for the text it sent.
  PhoneClient joined(const std::string& token, std::size_t queue_bytes = kPeerQueueBytes) {
    // Counted before the link exists, so that the event this phone causes can be told from those
    // of earlier phones.
    const std::size_t counted = windows_.remote_events("remote://clients").size();
    PhoneClient phone = connect(token, queue_bytes);
    phone.say({{"type", "ping"}});
    EXPECT_EQ(type_of(phone.next()), "profiles");
    EXPECT_EQ(type_of(phone.next()), "sessions");
    // The lists may come before the ping is read.
    EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://clients").size() > counted; }));
    return phone;
  }

  std::uint32_t spawn_shell() {
    // Spawned through the registered command, the way the page does it, so the output is delivered
    // to Windows.
    pty::testing::SessionDriver driver(dispatcher_, windows_);
    const auto reply = driver.call("pty_spawn", {{"rows", 24}, {"cols", 80}});
    EXPECT_TRUE(reply.ok) << reply.value;
    const auto id = reply.value["id"].get<std::uint32_t>();
    // Typed only once the shell shows its prompt, so its start-up cannot drop what was typed.
    EXPECT_TRUE(eventually([&] { return !windows_.page(id).empty(); }));
    return id;
  }

  // A read that timed out becomes "(nothing)", so a comparison fails with a readable text instead
  // of touching an empty optional.
  static std::string type_of(const std::optional<nlohmann::json>& message) {
    return message ? message->value("type", "") : "(nothing)";
  }

  // Only for messages whose data is base64, such as output and snapshot; the decoded result is
  // used without a test.
  static std::string decoded(const nlohmann::json& message) {
    const auto bytes = codec::base64_decode(message["data"].get<std::string>());
    return {bytes->begin(), bytes->end()};
  }

  /// Reads the phone's output of the session until done(output); false when it never is.
  static bool phone_reads(PhoneClient& phone, std::uint32_t id, std::string& output,
                          const std::function<bool(const std::string&)>& done) {
    // The deadline covers the whole read, so a phone that keeps getting other messages ends as
    // surely as a silent one. done is asked before each read: output that already satisfies it
    // takes nothing more. Messages of other types or sessions are consumed and dropped.
    const auto until = std::chrono::steady_clock::now() + kHungAfter;
    while (!done(output) && std::chrono::steady_clock::now() < until) {
      auto message = phone.next(1s);
      if (message && (*message)["type"] == "output" && (*message)["id"] == id) output += decoded(*message);
    }
    return done(output);
  }
  /// Reads the phone's messages until its output of the session holds text.
  static bool phone_sees(PhoneClient& phone, std::uint32_t id, const std::string& text, std::string& output) {
    // Searches everything gathered so far, because the shell's output may be cut between two
    // messages at any byte.
    return phone_reads(phone, id, output, [&](const std::string& seen) { return seen.find(text) != std::string::npos; });
  }

  std::filesystem::path config_;
  pty::testing::ScopedEnv env_;
  std::shared_ptr<platform::MemoryCredentialStore> store_ = std::make_shared<platform::MemoryCredentialStore>();
  std::shared_ptr<pty::PtyManager> manager_ = std::make_shared<pty::PtyManager>();
  Windows windows_;
  core::ManagedState state_;
  host::Runtime runtime_{2};
  // Takes references to the two members above, so it has to stay declared after them.
  core::Dispatcher dispatcher_{state_, runtime_};
  std::vector<unsigned> holds_;
  std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>> resizes_;
  // Declared last so that it is destroyed first: its callbacks use the manager, the window host
  // and the two records above.
  std::unique_ptr<RemoteService> service_;
};

TEST_F(Phones, APhoneTypesIntoARealShellAndReadsItsOutput) {
  const std::string token = start();
  const std::uint32_t id = spawn_shell();
  PhoneClient phone = joined(token);
  // The quotes tell the command's result from the terminal's echo of the typed line: the echo
  // holds h''i, and only the shell's own output holds "hi".
  phone.say({{"type", "input"}, {"id", id}, {"data", pty::testing::base64_of("echo h''i\n")}});
  std::string output;
  EXPECT_TRUE(phone_sees(phone, id, "hi\r\n", output)) << output;
  EXPECT_EQ(windows_.remote_events("remote://clients"), (std::vector<nlohmann::json>{1}));
  EXPECT_EQ(holds_, (std::vector<unsigned>{1}));
}

TEST_F(Phones, TheListsComeFirstButOnlyATextThatOpensCountsThePhoneIn) {
  const std::string token = start();
  PhoneClient phone = connect(token);
  // A phone waits for the lists before it speaks.
  EXPECT_EQ(type_of(phone.next()), "profiles");
  EXPECT_EQ(type_of(phone.next()), "sessions");
  phone.say_raw("not sealed at all");
  // This client serves only to seal a well-formed ping under another token, which the run's key
  // must fail to open.
  phone.say_raw(PhoneClient("another token entirely............", make_link().transport).seal(R"({"type":"ping"})"));
  service_->hub().broadcast(id_message("unfit", 1));
  // The broadcast is already held for this phone, as the peer subscribes before it sends the
  // lists, but nothing is forwarded until a text opens.
  EXPECT_EQ(phone.transport().take_outbound(100ms), std::nullopt);
  EXPECT_TRUE(windows_.remote_events("remote://clients").empty());
  EXPECT_TRUE(holds_.empty());
  phone.say({{"type", "ping"}});
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://clients").size() == 1; }));
  // What was broadcast while it had not yet spoken follows once it has.
  EXPECT_EQ(type_of(phone.next()), "unfit");

  PhoneClient garbage = connect(token);
  EXPECT_EQ(type_of(garbage.next()), "profiles");
  EXPECT_EQ(type_of(garbage.next()), "sessions");
  garbage.say_raw("garbage");
  // No text of this phone ever opens, so the peer gives up when the wait for the first one runs
  // out. It was never counted in, so its end must not report a count either.
  EXPECT_TRUE(eventually([&] { return garbage.transport().outbound_closed(); }));
  EXPECT_EQ(windows_.remote_events("remote://clients").size(), 1u);
  EXPECT_EQ(holds_, (std::vector<unsigned>{1}));
}

TEST_F(Phones, ACapturedTextSentAgainDoesNothingEvenAfterARestart) {
  std::string token = start();
  const std::uint32_t id = spawn_shell();
  PhoneClient first = joined(token);
  // say returns the sealed text it sent, which is what a listener on the way would hold. The shell
  // works out $((1+1)), so "A2" appears in the output but not in the echo of the typed line.
  const std::string captured = first.say({{"type", "input"}, {"id", id}, {"data", pty::testing::base64_of("echo A$((1+1))\n")}});
  std::string output;
  ASSERT_TRUE(phone_sees(first, id, "A2\r\n", output));
  const struct {
    const char* name;
    bool restart;
  } cases[] = {{"same run", false}, {"after a restart", true}};
  for (const auto& c : cases) {
    if (c.restart) {
      // Ending the run discards the nonces held in memory, so in this case the refusal has to come
      // from the file.
      service_->stop_run();
      token = start();
    }
    PhoneClient again = joined(token);
    // The second phone shows that a nonce is spent for the whole run, not just for the phone that
    // used it.
    PhoneClient other = joined(token);
    again.say_raw(captured);
    other.say_raw(captured);
    // Taken after the replays: once B shows, the replays were read and refused.
    again.say({{"type", "input"}, {"id", id}, {"data", pty::testing::base64_of(std::string("echo B$((1+1))") + c.name + "\n")}});
    std::string seen;
    ASSERT_TRUE(phone_sees(again, id, std::string("B2") + c.name + "\r\n", seen)) << c.name;
    const std::string page = windows_.page(id);
    std::size_t count = 0;
    // One match is the first, genuine command; a replay that got through would have the shell
    // print another.
    for (auto at = page.find("A2\r\n"); at != std::string::npos; at = page.find("A2\r\n", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << c.name << page;
  }
  const auto kept = std::filesystem::status(config_ / "remote-nonces");
  EXPECT_EQ(kept.permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(Phones, HostTextsFedBackDoNothing) {
  const std::string token = start();
  PhoneClient phone = connect(token);
  phone.say({{"type", "ping"}});
  auto link = make_link();
  // What the host sent, returned as is: none of it is a phone's message.
  const auto first = phone.transport().take_outbound(kHungAfter);
  ASSERT_TRUE(first);
  // Sent back still sealed, exactly as the host produced it.
  phone.say_raw(*first);
  service_->hub().broadcast(notify_message(1, "ask", "t", "b"));
  service_->hub().broadcast(id_message("unfit", 1));
  EXPECT_EQ(type_of(phone.next()), "sessions");
  for (int i = 0; i < 2; ++i) {
    const auto text = phone.transport().take_outbound(kHungAfter);
    ASSERT_TRUE(text);
    // Opened and sealed anew, the text carries a fresh nonce and the right key, so it gets as far
    // as the message reader, which has to find no phone message in the host's own types. The two
    // texts are the notify and unfit messages broadcast above.
    phone.say_raw(phone.seal(*phone.open(*text)));
  }
  phone.say({{"type", "ping"}});
  // That nothing happens cannot be waited for, so a fixed pause gives the peer time to read what
  // was sent.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(windows_.remote_events("remote://new-tab").empty());
  EXPECT_TRUE(windows_.remote_events("remote://resize").empty());
  EXPECT_TRUE(windows_.remote_events("remote://snapshot").empty());
  EXPECT_TRUE(resizes_.empty());
}

TEST_F(Phones, AStalledPhoneStaysBoundedAndCatchesUpWithoutGapOrRepeat) {
  const std::string token = start();
  const std::uint32_t id = spawn_shell();
  // Reads nothing after its two lists until the shell has finished, so its small queue fills while
  // the broadcast moves on.
  PhoneClient stalled = joined(token, kTestQueueBytes);
  PhoneClient reader = joined(token);
  // The marker is assembled by the shell, so END7MARK stands for the end of the output and not for
  // the echo of this line.
  reader.say({{"type", "input"}, {"id", id}, {"data", pty::testing::base64_of("seq 1 600000; echo END$((7))MARK\n")}});
  // The reading phone only takes its texts while the shell prints, so it keeps up; they are opened after.
  std::vector<std::string> texts;
  const auto printing = std::chrono::steady_clock::now() + 90s;
  // Ends when half a second brings no text and the page has seen the marker; a pause before the
  // marker only starts another round.
  while (std::chrono::steady_clock::now() < printing) {
    auto text = reader.transport().take_outbound(500ms);
    if (text) texts.push_back(std::move(*text));
    else if (windows_.page(id).find("END7MARK") != std::string::npos) break;
  }
  std::string all;
  for (const auto& text : texts) {
    const auto message = nlohmann::json::parse(*reader.open(text));
    ASSERT_NE(message["type"], "snapshot");  // never had to catch up
    if (message["type"] == "output" && message["id"] == id) all += decoded(message);
  }
  // Every byte since the phone joined (the shell's first prompt came before); the last texts
  // may still have been on their way.
  const auto caught_up_with_page = [&](const std::string& output) {
    // What the phone gathered must be the exact tail of what the page got. A missing or repeated
    // piece anywhere in it breaks the match, while the prompt from before the phone joined is left
    // out.
    return output.find("END7MARK") != std::string::npos && windows_.page(id).ends_with(output);
  };
  EXPECT_TRUE(phone_reads(reader, id, all, caught_up_with_page)) << all.size() << " of " << windows_.page(id).size();
  // Shows the run was long enough to overrun the bounds. The numbers alone take 3488895 digits and
  // 600000 line ends of two bytes, 4688895 in all, against 3 * (1048576 + 262144) = 3932160.
  EXPECT_GT(all.size(), 3 * (kTestBroadcastBytes + kTestQueueBytes));

  // What waits for the stalled phone stays at its bound (plus the one text that crossed it).
  EXPECT_GE(stalled.transport().queued_bytes(), kTestQueueBytes);
  EXPECT_LE(stalled.transport().queued_bytes(), kTestQueueBytes + kMaxSealedText);

  // Once it reads again it is brought up to date: lists, then the session's replay, then live output.
  std::string caught_up;
  bool snapshot = false;
  // Reading drains the queue below its bound, which wakes the peer. By then its position has
  // dropped out of what the broadcast keeps, so the next read reports the lag and leads to the
  // fresh lists and the replay.
  const auto until = std::chrono::steady_clock::now() + kHungAfter;
  while (!(snapshot && caught_up_with_page(caught_up)) && std::chrono::steady_clock::now() < until) {
    auto message = stalled.next(1s);
    if (!message) continue;
    // Texts queued before the stall arrive first and end in a gap. Gathering starts over at the
    // replay, from where the bytes have to run on unbroken.
    if ((*message)["type"] == "snapshot") snapshot = true, caught_up.clear();
    if (snapshot && ((*message)["type"] == "snapshot" || (*message)["type"] == "output") && (*message)["id"] == id)
      caught_up += decoded(*message);
  }
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(caught_up_with_page(caught_up)) << caught_up.size();
}

TEST_F(Phones, APhoneBehindGetsItsBacklogWithoutPausingBetweenTurns) {
  // Nothing but the backlog itself may move the phone on; the phone takes its time to speak.
  service_->app().timings.longest_wait = std::chrono::hours(1);
  // Set before the phone connects, so its peer is still waiting for the first text while the
  // backlog is built up.
  service_->app().timings.first_text_wait = kHungAfter;
  const std::string token = start();
  PhoneClient phone = connect(token);
  ASSERT_EQ(type_of(phone.next()), "profiles");
  ASSERT_EQ(type_of(phone.next()), "sessions");
  // Held for it while it has not spoken: several turns' worth, within what the broadcast keeps.
  constexpr int kTexts = 8;
  const std::string chunk(64 * 1024, 'x');
  // Each chunk of 65536 bytes becomes 87384 characters of base64, so the eight come to at least
  // 699072 bytes, against 262144 that one turn of the peer's loop takes.
  for (int i = 0; i < kTexts; ++i) service_->hub().broadcast(data_message("output", 1, pty::testing::base64_of(chunk)));
  phone.say({{"type", "ping"}});
  int outputs = 0;
  // A peer that slept after a full turn would stay asleep: no text arrives, and the queue never
  // reaches its 4 MiB bound, so draining it wakes nobody. next() would then come back empty.
  while (outputs < kTexts) {
    const auto message = phone.next();
    ASSERT_TRUE(message) << outputs << " of " << kTexts;
    ASSERT_EQ(type_of(message), "output");
    ++outputs;
  }
}

TEST_F(Phones, ResettingThePairingEndsEveryPhoneAndCountsAfresh) {
  const std::string token = start();
  PhoneClient a = joined(token);
  PhoneClient b = joined(token);
  // Copied, because the reset replaces the run this describes.
  const auto old_info = *service_->hub().info();
  auto reset = service_->reset_pairing();
  ASSERT_TRUE(std::holds_alternative<RemoteInfo>(reset));
  const auto& info = std::get<RemoteInfo>(reset);
  EXPECT_NE(info.token, old_info.token);
  EXPECT_NE(info.room, old_info.room);
  EXPECT_TRUE(eventually([&] { return a.transport().outbound_closed() && b.transport().outbound_closed(); }));
  EXPECT_EQ(service_->hub().clients(), 0u);
  // A text under the old token must no longer open, so a phone paired before the reset cannot get
  // in with what it knows.
  EXPECT_FALSE(service_->hub().run()->sealer->open(a.seal(R"({"type":"ping"})")));

  PhoneClient c = joined(info.token);
  EXPECT_EQ(service_->hub().clients(), 1u);
  // The new phone is reported as the first, not the third: the count does not carry over from the
  // old run.
  EXPECT_EQ(windows_.remote_events("remote://clients").back(), 1);
  EXPECT_EQ(holds_.back(), 1u);
}

TEST_F(Phones, OverlongListsGoWithTheirIconsBlanked) {
  const std::string token = start();
  for (std::uint32_t id = 1; id <= 8; ++id) {
    SessionMeta pane;
    pane.id = id;
    // Eight of these make 960000 characters in one sessions message.
    pane.icon = std::string(120000, 'i');
    service_->hub().set_pane(pane);
  }
  PhoneClient phone = connect(token);
  phone.say({{"type", "ping"}});
  EXPECT_EQ(type_of(phone.next()), "profiles");
  const auto sessions = phone.next();
  ASSERT_EQ((*sessions)["type"], "sessions");
  // All eight sessions must still be listed: the icons are given up so that the list is not
  // dropped as a whole.
  ASSERT_EQ((*sessions)["sessions"].size(), 8u);
  for (const auto& s : (*sessions)["sessions"]) EXPECT_EQ(s["icon"], "");
}

TEST_F(Phones, SizesAreLentAndGivenBack) {
  const std::string token = start();
  // The pair is columns, then rows. Session 4 below gets no such entry, so the hub knows no
  // desktop size for it.
  service_->hub().upsert_session(3, std::nullopt, std::pair<std::uint16_t, std::uint16_t>{100, 30});
  PhoneClient phone = joined(token);
  phone.say({{"type", "resize"}, {"id", 3}, {"cols", 19}, {"rows", 24}});  // too small: fitted, not applied
  phone.say({{"type", "resize"}, {"id", 4}, {"cols", 60}, {"rows", 20}});
  // Only session 4 is announced: 19 columns is under the minimum of 20, so session 3 is merely
  // marked as fitted.
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://resize").size() == 1; }));
  EXPECT_EQ(windows_.remote_events("remote://resize")[0], (nlohmann::json{{"id", 4}, {"cols", 60}, {"rows", 20}}));
  // Silence gives both back; the one with a desktop size is resized to it.
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://resize").size() == 3; }));
  const auto events = windows_.remote_events("remote://resize");
  // A notice of zero columns and rows tells the page that the session has its desktop size back.
  EXPECT_EQ(events[1]["cols"], 0);
  EXPECT_EQ(events[2]["cols"], 0);
  // Session 4 was resized by the phone and only announced on the way back, having no desktop size
  // to return to. Session 3 was never resized by the phone but is set to its 100 by 30 all the
  // same.
  EXPECT_EQ(resizes_, (std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>>{{4, 60, 20}, {3, 100, 30}}));
}

// One way the page may answer a snapshot request, with the messages the phone must get for it, in
// order.
struct SnapshotCase {
  const char* name;
  std::optional<std::string> data;  ///< the page's answer; none: no answer in time
  nlohmann::json look;
  std::vector<std::string> expected;  ///< types the phone gets
};

TEST_F(Phones, SnapshotsComeFromThePageOrFallBackToTheReplay) {
  const std::string token = start();
  // Gives session 5 a replay of three bytes, which reads "YWJj" in base64 when a case falls back
  // to it.
  service_->hub().push_output(5, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("abc"), 3));
  const SnapshotCase cases[] = {
      {"look", "c2NyZWVu", nlohmann::json{{"bg", "#000"}}, {"look", "snapshot"}},
      {"null look", "c2NyZWVu", nullptr, {"snapshot"}},
      {"empty", "", nullptr, {"snapshot"}},
      {"late", std::nullopt, nullptr, {"snapshot"}},
  };
  PhoneClient phone = joined(token);
  for (const auto& c : cases) {
    const std::size_t asked = windows_.remote_events("remote://snapshot").size();
    phone.say({{"type", "subscribe"}, {"id", 5}});
    ASSERT_TRUE(eventually([&] { return windows_.remote_events("remote://snapshot").size() == asked + 1; })) << c.name;
    const auto request = windows_.remote_events("remote://snapshot").back();
    // Without this call the snapshot task waits out its time and then sends the replay. An empty
    // answer leads there too, but at once.
    if (c.data) service_->hub().answer_snapshot(request["req"], {*c.data, c.look});
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      auto message = phone.next();
      ASSERT_TRUE(message) << c.name;
      got.push_back((*message)["type"]);
      if ((*message)["type"] == "snapshot") {
        EXPECT_EQ((*message)["data"], c.data && !c.data->empty() ? *c.data : "YWJj") << c.name;
      }
    }
    EXPECT_EQ(got, c.expected) << c.name;
    if (!c.data) {
      // The request was cancelled before the replay was sent, so an answer that comes later finds
      // nothing to fulfil and cannot send a second snapshot.
      EXPECT_FALSE(service_->hub().answer_snapshot(request["req"], {"bGF0ZQ==", nullptr})) << c.name;
    }
  }
}

TEST_F(Phones, EndStepsRunOnceWhicheverWayThePhoneEnds) {
  const std::string token = start();
  PhoneClient hung_up = joined(token);
  hung_up.hang_up();
  // Waited for before the next phone joins; otherwise two phones could overlap and the counts
  // would no longer alternate between 1 and 0.
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://clients").size() == 2; }));
  {
    PhoneClient dropped = joined(token);
  }  // the transport's end is destroyed without closing first
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://clients").size() == 4; }));
  PhoneClient stopped = joined(token);
  service_->stop_run();
  EXPECT_TRUE(eventually([&] { return stopped.transport().outbound_closed(); }));
  // Three phones with one join and one leave each make six entries; end steps run twice or skipped
  // would change the sequence compared below.
  EXPECT_TRUE(eventually([&] { return windows_.remote_events("remote://clients").size() == 6 && holds_.size() == 6; }));
  EXPECT_EQ(windows_.remote_events("remote://clients"), (std::vector<nlohmann::json>{1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(holds_, (std::vector<unsigned>{1, 0, 1, 0, 1, 0}));
}

}  // namespace
}  // namespace ormavel::remote
