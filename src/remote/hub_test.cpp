/*
 * Drives the hub and its ring the way a run's peers would, then compares the opened messages,
 * replays and counts. A Reader subscribes when it is built, so it has to come after set_running
 * and before the calls it should see. Its take returns what was published since the last take,
 * which lets a test check that a call sent nothing.
 */
#include "remote/hub.h"

#include <gtest/gtest.h>

#include <thread>

#include "codec/base64.h"

namespace ormavel::remote {
namespace {

using ormavel_remote_core::crypto::Sealer;

Run test_run() {
  Run run;
  run.info.token = "Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe";
  // The hub and the Reader share this sealer through the copied Run, so the Reader can open what
  // the hub sealed.
  run.sealer = std::make_shared<const Sealer>(Sealer::from_token(run.info.token));
  return run;
}

/// Everything the hub broadcast since the reader subscribed, opened.
struct Reader {
  // Members are initialised in declaration order, so wakeup exists by the time position subscribes
  // with it. Moving position above wakeup in the struct would break this.
  explicit Reader(const Run& run) : run(run), wakeup(std::make_shared<Wakeup>()), position(run.broadcast->subscribe(wakeup)) {}
  std::vector<nlohmann::ordered_json> take() {
    std::vector<nlohmann::ordered_json> out;
    // SIZE_MAX lifts the byte limit, so one read takes the whole backlog and moves position to its
    // end.
    for (const auto& text : run.broadcast->read(position, SIZE_MAX).texts) {
      out.push_back(nlohmann::ordered_json::parse(*run.sealer->open(*text.sealed)));
    }
    return out;
  }
  Run run;
  std::shared_ptr<Wakeup> wakeup;
  std::uint64_t position;
};

std::vector<std::uint8_t> bytes(std::size_t n, char fill = 'x') { return std::vector<std::uint8_t>(n, static_cast<std::uint8_t>(fill)); }

TEST(RemoteHub, OutputWhileStoppedIsNeitherKeptNorSent) {
  RemoteHub hub;
  // Comes before any run, so it returns at the running flag and creates no buffer; the replay is
  // therefore none, not empty text.
  hub.push_output(1, bytes(10));
  hub.set_running(test_run());
  Reader reader(*hub.run());
  EXPECT_EQ(hub.replay_of(1), std::nullopt);
  EXPECT_TRUE(reader.take().empty());
}

TEST(RemoteHub, ReplayKeepsTheNewest204800BytesAndTheMessageCarriesTheWholeBatch) {
  RemoteHub hub;
  hub.set_running(test_run());
  Reader reader(*hub.run());
  std::vector<std::uint8_t> batch(300000);
  // The pattern repeats after 251 bytes, so a tail cut a few bytes off would not compare equal.
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i] = static_cast<std::uint8_t>(i % 251);
  hub.push_output(3, batch);
  const auto replay = codec::base64_decode(*hub.replay_of(3));
  // The first 95200 of the 300000 bytes have left the replay, yet the message below still holds
  // them.
  EXPECT_EQ(*replay, std::vector<std::uint8_t>(batch.end() - 204800, batch.end()));
  const auto messages = reader.take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(*codec::base64_decode(messages[0]["data"].get<std::string>()), batch);
}

TEST(RemoteHub, SessionUpdatesBroadcastOnlyChanges) {
  RemoteHub hub;
  hub.set_running(test_run());
  Reader reader(*hub.run());
  hub.upsert_session(5, std::nullopt, std::nullopt);  // new, no title, no size: unchanged
  EXPECT_TRUE(reader.take().empty());
  hub.upsert_session(6, std::nullopt, std::pair<std::uint16_t, std::uint16_t>{80, 24});
  auto messages = reader.take();
  ASSERT_EQ(messages.size(), 1u);
  // The list is sent whole, so id 5, added without a broadcast above, appears here beside id 6.
  EXPECT_EQ(messages[0].dump(),
            R"({"type":"sessions","sessions":[{"id":5,"title":"","cols":0,"rows":0,"running":false,"focused":false,"tab":"","tab_index":0,"icon":"","profile_id":""},{"id":6,"title":"","cols":80,"rows":24,"running":false,"focused":false,"tab":"","tab_index":0,"icon":"","profile_id":""}]})");
  hub.upsert_session(6, "", std::nullopt);  // the current title again
  EXPECT_TRUE(reader.take().empty());
  hub.remove_session(42);  // unknown: "exit" still goes out
  messages = reader.take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].dump(), R"({"type":"exit","id":42})");
  EXPECT_EQ(messages[1]["type"], "sessions");
}

TEST(RemoteHub, SessionsSortByTabThenId) {
  RemoteHub hub;
  // Added out of order on both keys; 4 and 7 share tab 1, so their order rests on the id alone.
  for (auto [id, tab] : {std::pair{7u, 1u}, {4u, 1u}, {9u, 0u}}) {
    SessionMeta pane;
    pane.id = id;
    pane.tab_index = tab;
    hub.set_pane(pane);
  }
  std::vector<std::uint32_t> ids;
  for (const auto& s : hub.sessions()) ids.push_back(s.id);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{9, 4, 7}));
}

TEST(RemoteHub, SmallRulesOfTheHub) {
  RemoteHub hub;
  // Snapshot ids start at 2 and are not reused after a stop.
  EXPECT_EQ(hub.begin_snapshot().first, 2u);
  EXPECT_EQ(hub.begin_snapshot().first, 3u);
  hub.set_running(test_run());
  hub.set_running(std::nullopt);
  EXPECT_EQ(hub.begin_snapshot().first, 4u);
  // A size needs both values.
  hub.upsert_session(1, std::nullopt, std::pair<std::uint16_t, std::uint16_t>{80, 0});
  EXPECT_EQ(hub.size_of(1), std::nullopt);
  // The count never goes below 0.
  hub.set_running(test_run());
  // Nobody has joined this run, so the leave finds a count of 0 and keeps it there.
  EXPECT_EQ(hub.client_leave(hub.run()->generation), 0u);
  // An empty replay is the empty text; none without a queue.
  hub.push_output(8, {});
  EXPECT_EQ(hub.replay_of(8), "");
  EXPECT_EQ(hub.replay_of(9), std::nullopt);
}

TEST(RemoteHub, PeersOfAnEarlierRunNeverChangeTheCountOrTheHold) {
  std::vector<unsigned> held;
  RemoteHub hub([&](unsigned count) { held.push_back(count); });
  hub.set_running(test_run());
  const auto old_run = hub.run()->generation;
  EXPECT_EQ(hub.client_join(old_run), 1u);
  EXPECT_EQ(hub.client_join(old_run), 2u);
  hub.set_running(std::nullopt);
  hub.set_running(test_run());
  // Had these late leaves been counted, awake would have been called twice more and held would
  // show two extra zeros.
  EXPECT_EQ(hub.client_leave(old_run), std::nullopt);
  EXPECT_EQ(hub.client_leave(old_run), std::nullopt);
  EXPECT_EQ(hub.client_join(hub.run()->generation), 1u);
  // The 0 comes from the stop itself, which releases the count of 2 though neither peer has left.
  EXPECT_EQ(held, (std::vector<unsigned>{1, 2, 0, 1}));
}

TEST(RemoteHub, EachSessionKeepsItsOrderWithEightPumpsAndThreeReaders) {
  RemoteHub hub;
  hub.set_running(test_run());
  // The three are copies of one Reader: they share a wakeup, but each moves a position of its own.
  std::vector<Reader> readers(3, Reader(*hub.run()));
  std::vector<std::thread> pumps;
  // Eight pumps of 200 make 1600 small texts, well under the ring's 4096, so the readers lose
  // nothing by reading after the joins.
  constexpr int kBatches = 200;
  for (std::uint32_t id = 1; id <= 8; ++id) {
    pumps.emplace_back([&hub, id] {
      for (int i = 0; i < kBatches; ++i) {
        const std::string text = std::to_string(i) + ";";
        hub.push_output(id, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
      }
    });
  }
  for (auto& t : pumps) t.join();
  for (auto& reader : readers) {
    std::map<std::uint32_t, std::string> got;
    for (const auto& m : reader.take()) {
      const auto data = *codec::base64_decode(m["data"].get<std::string>());
      // Texts of different sessions may interleave in the ring in any way, so order is checked per
      // id by joining each session's pieces.
      got[m["id"].get<std::uint32_t>()].append(data.begin(), data.end());
    }
    std::string expected;
    for (int i = 0; i < kBatches; ++i) expected += std::to_string(i) + ";";
    ASSERT_EQ(got.size(), 8u);
    for (const auto& [id, text] : got) EXPECT_EQ(text, expected) << id;
  }
}

TEST(Broadcast, BoundedInMessagesAndBytesAndTellsALaggingReader) {
  Broadcast ring(4, 100);
  auto wakeup = std::make_shared<Wakeup>();
  std::uint64_t position = ring.subscribe(wakeup);
  // Six texts in a ring of four push out numbers 0 and 1; the reader at 0 is told it lagged and
  // goes on from 2 to 6.
  for (int i = 0; i < 6; ++i) ring.publish(std::nullopt, std::string(10, 'a'));
  auto read = ring.read(position, SIZE_MAX);
  EXPECT_TRUE(read.lagged);
  EXPECT_EQ(read.texts.size(), 4u);
  // This fifth text pushes out one by count, leaving 90 bytes. The next makes 150, so the three of
  // 10 bytes go and then this one, leaving 60. The reader stood at 6, this text's number, so it
  // lags again.
  ring.publish(std::nullopt, std::string(60, 'b'));
  ring.publish(std::nullopt, std::string(60, 'c'));  // 120 bytes: the older ones go
  read = ring.read(position, SIZE_MAX);
  EXPECT_TRUE(read.lagged);
  ASSERT_EQ(read.texts.size(), 1u);
  EXPECT_EQ(read.texts[0].sealed->front(), 'c');
}

}  // namespace
}  // namespace ormavel::remote
