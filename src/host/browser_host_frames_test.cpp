/*
 * Checks the frame parser and the writers against literal text and bytes. Reading tests take the
 * expected alternative out of the variant with std::get, which throws when the parser chose
 * another one. Writing tests compare whole strings, so key order and spacing count too.
 */
#include "host/browser_host_frames.h"

#include <gtest/gtest.h>

using namespace ormavel::host;

TEST(BridgeFrames, ReadsCallsAndFocusReports) {
  auto call = std::get<PageCall>(parse_page_frame(R"({"id":7,"cmd":"builtin.app.version","args":{"a":1}})"));
  EXPECT_EQ(call.id, 7);
  EXPECT_EQ(call.command, "builtin.app.version");
  EXPECT_EQ(call.args, (Json{{"a", 1}}));

  for (const char* no_args : {R"({"id":1,"cmd":"x"})", R"({"id":1,"cmd":"x","args":null})"})
    EXPECT_EQ(std::get<PageCall>(parse_page_frame(no_args)).args, Json::object()) << no_args;

  // 4294967295 is the largest id that fits 32 bits; the next number is among the refused cases
  // below.
  const auto ack = std::get<OutputAck>(parse_page_frame(R"({"ack":[4294967295,1048576]})"));
  EXPECT_EQ(ack.id, 4294967295u);
  EXPECT_EQ(ack.bytes, 1048576u);

  EXPECT_EQ(std::get<Ping>(parse_page_frame(R"({"ping":9})")).n, 9u);
  EXPECT_TRUE(std::get<FocusReport>(parse_page_frame(R"({"focus":true})")).focused);
  EXPECT_FALSE(std::get<FocusReport>(parse_page_frame(R"({"focus":false})")).focused);
}

TEST(BridgeFrames, RefusesMalformedFramesAndKeepsTheIdToAnswer) {
  struct Case {
    const char* text;
    Json id;
  };
  // The id is null until the parser has accepted an integer one, so "7" and 1.5 also give null.
  // The last three cases fail after that point and must keep their id. 1e300 is refused as a
  // floating-point number, and 18446744073709551615 as an unsigned one beyond the byte limit.
  const Case cases[] = {
      {"", nullptr},
      {"not json", nullptr},
      {"[1,2]", nullptr},
      {R"({"focus":"yes"})", nullptr},
      {R"({"ping":"x"})", nullptr},
      {R"({"ping":-1})", nullptr},
      {R"({"ack":7})", nullptr},
      {R"({"ack":[7]})", nullptr},
      {R"({"ack":[7,1,2]})", nullptr},
      {R"({"ack":["7",1]})", nullptr},
      {R"({"ack":[-1,1]})", nullptr},
      {R"({"ack":[1,1.5]})", nullptr},
      {R"({"ack":[4294967296,1]})", nullptr},
      {R"({"ack":[1,1e300]})", nullptr},
      {R"({"ack":[1,18446744073709551615]})", nullptr},
      {R"({"cmd":"x"})", nullptr},
      {R"({"id":"7","cmd":"x"})", nullptr},
      {R"({"id":1.5,"cmd":"x"})", nullptr},
      {R"({"id":3})", 3},
      {R"({"id":3,"cmd":5})", 3},
      {R"({"id":4,"cmd":"x","args":[1]})", 4},
  };
  for (const auto& c : cases) {
    auto frame = parse_page_frame(c.text);
    ASSERT_TRUE(std::holds_alternative<BadFrame>(frame)) << c.text;
    EXPECT_EQ(std::get<BadFrame>(frame).id, c.id) << c.text;
  }
}

TEST(BridgeFrames, WritesRepliesAndEvents) {
  EXPECT_EQ(reply_frame(1, true, "0.1.1"), R"({"id":1,"ok":true,"value":"0.1.1"})");
  // Keys come out in alphabetical order, not in the order they were written, hence "error" before
  // "id".
  EXPECT_EQ(reply_frame(2, false, "nope"), R"({"error":"nope","id":2,"ok":false})");
  EXPECT_EQ(error_frame(3, "bad"), R"({"error":"bad","id":3,"ok":false})");
  EXPECT_EQ(event_frame("pty://output", {{"id", 1}}), R"({"event":"pty://output","payload":{"id":1}})");
}

TEST(BridgeFrames, OutputFramesLeadWithTheSessionIdLittleEndian) {
  const std::uint8_t bytes[] = {0, 'x', 0x80};
  // The length is given because the text contains zero bytes, which would otherwise end it: four
  // for the id and three of output.
  EXPECT_EQ(output_frame(258, bytes), std::string("\x02\x01\0\0\0x\x80", 7));
  // Empty output still produces the four id bytes.
  EXPECT_EQ(output_frame(0xffffffff, {}), std::string("\xff\xff\xff\xff", 4));
}

TEST(BridgeFrames, InvalidUtf8InAValueDoesNotLoseTheFrame) {
  // The literal is split because "\xffb" would read the b as another hex digit.
  const auto text = event_frame("pty://output", std::string("a\xff" "b"));
  EXPECT_EQ(Json::parse(text)["payload"], "a\xEF\xBF\xBD" "b");
}
