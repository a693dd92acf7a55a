/*
 * Checks encode_line in two ways: against exact expected text, which fixes field order and
 * escaping, and by reading each line back with decode_line, which shows that the two directions
 * agree. Tables of messages feed two shared helpers, and a last test covers text the writer must
 * refuse.
 */
#include <gtest/gtest.h>

#include "daemon-core/line_codec.h"

namespace ormavel::daemon_core {
namespace {

constexpr const char* kKey = "0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60";

// The array size is deduced from the table. A failed ASSERT leaves only this helper, skipping the
// remaining cases while the calling test goes on.
template <class Message, std::size_t N>
void expect_lines(const std::pair<Message, std::string> (&cases)[N]) {
  for (const auto& [message, line] : cases) {
    const auto encoded = encode_line(message);
    ASSERT_TRUE(encoded.ok()) << encoded.error();
    EXPECT_EQ(encoded.value(), line + "\n");
  }
}

template <class Message, std::size_t N>
void expect_round_trips(const Message (&messages)[N]) {
  for (const auto& message : messages) {
    const auto encoded = encode_line(message);
    ASSERT_TRUE(encoded.ok());
    // The line is passed with its line feed, which decode_line must tolerate.
    const auto decoded = decode_line<Message>(encoded.value());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded.value(), message) << encoded.value();
  }
}

// Output appears twice on purpose: "YQ==" is copied directly, while the key with a quote and the
// text with a backslash need escaping. Both must look like the JSON writer's work.
TEST(EncodeLine, WritesTheExactLines) {
  const std::pair<Request, std::string> requests[] = {
      {request::Hello{1}, R"({"type":"hello","version":1})"},
      {request::Attach{kKey, std::nullopt, 80, 24, {{"TERM", "xterm-256color"}}},
       R"({"type":"attach","key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","cwd":null,"cols":80,"rows":24,"env":[["TERM","xterm-256color"]]})"},
      {request::Attach{"k", "/ホーム", 1, 2, {}}, R"({"type":"attach","key":"k","cwd":"/ホーム","cols":1,"rows":2,"env":[]})"},
      {request::Write{"k", "aGk="}, R"({"type":"write","key":"k","dataBase64":"aGk="})"},
      {request::Resize{"k", 100, 30}, R"({"type":"resize","key":"k","cols":100,"rows":30})"},
      {request::Close{"a\nb\x01"}, R"({"type":"close","key":"a\nb\u0001"})"},
      {request::List{}, R"({"type":"list"})"},
      {request::Shutdown{}, R"({"type":"shutdown"})"},
  };
  expect_lines(requests);
  const std::pair<Event, std::string> events[] = {
      {event::Hello{1, 812}, R"({"type":"hello","version":1,"pid":812})"},
      {event::Exited{kKey, 3}, R"({"type":"exited","key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","instance":3})"},
      {event::Sessions{{{kKey, "/tmp", 1765700000, 813}}},
       R"({"type":"sessions","keys":[{"key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","cwd":"/tmp","startedAt":1765700000,"pid":813}]})"},
      {event::Sessions{}, R"({"type":"sessions","keys":[]})"},
      {event::Attached{"k", true, "YQ==", "/", 9, 2},
       R"({"type":"attached","key":"k","resumed":true,"replayBase64":"YQ==","cwd":"/","pid":9,"instance":2})"},
      {event::Output{"k", "YQ=="}, R"({"type":"output","key":"k","dataBase64":"YQ=="})"},
      {event::Output{"ü\"\n", "a\\"}, R"({"type":"output","key":"ü\"\n","dataBase64":"a\\"})"},
      {event::Error{"取り決めの版が合いません（こちら 1）"}, R"({"type":"error","message":"取り決めの版が合いません（こちら 1）"})"},
  };
  expect_lines(events);
}

// Picks values that are easily lost on the way: cwd unset against "", repeated and empty env
// names, 18446744073709551615 as the largest u64, and the control characters 0x01 and 0x7f.
TEST(EncodeLine, EveryMessageReadsBackUnchanged) {
  const Request requests[] = {
      request::Hello{7},
      request::Attach{"k", std::nullopt, 0, 65535, {}},
      request::Attach{"k", "", 80, 24, {{"A", "1"}, {"A", "2"}, {"", "="}}},
      request::Write{"k", ""},
      request::Resize{"k", 65535, 0},
      request::Close{"\t\x7f"},
      request::List{},
      request::Shutdown{},
  };
  expect_round_trips(requests);
  const Event events[] = {
      event::Hello{1, 4294967295u},
      event::Attached{"k", false, "", "/", 0, 18446744073709551615ull},
      event::Output{"k", "AAEC"},
      event::Output{"\x01", "\x7f"},
      event::Exited{"k", 1},
      event::Sessions{{{"a", "/", 18446744073709551615ull, 0}, {"b", "", 0, 1}}},
      event::Error{"読み取りに失敗: x"},
  };
  expect_round_trips(events);
}

// The byte 0xff cannot occur in UTF-8, so dump throws and encode must hand back a failure instead
// of letting the exception out.
TEST(EncodeLine, TextThatIsNotUtf8IsAWriterFailure) {
  const auto encoded = encode_line(Event(event::Attached{"k", false, "", "/home/\xff", 1, 1}));
  ASSERT_FALSE(encoded.ok());
  EXPECT_EQ(encoded.error().rfind("組み立てに失敗: ", 0), 0u) << encoded.error();
}

}  // namespace
}  // namespace ormavel::daemon_core
