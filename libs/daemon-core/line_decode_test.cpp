/*
 * Checks decode_line and read_failure from the caller's side. Two tables drive the request tests:
 * accepted lines are compared with a whole expected message, refused lines with a part of the
 * failure text. Separate tests cover the length and encoding of failures, and the events with
 * their optional fields and nested session records.
 */
#include <gtest/gtest.h>

#include "daemon-core/line_codec.h"

namespace ormavel::daemon_core {
namespace {

// Shared by the lines and the expected messages; the raw strings spell it out again, so a change
// must be made in both.
constexpr const char* kKey = "0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60";

struct Accepted {
  const char* line;
  Request expected;
};

// Names each case after its line in test listings.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.line; }

class AcceptedRequest : public ::testing::TestWithParam<Accepted> {};

// The ASSERT stops the case before value() is asked of a failed outcome, and prints the reader's
// reason.
TEST_P(AcceptedRequest, ReadsAsExpected) {
  const auto decoded = decode_line<Request>(GetParam().line);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value(), GetParam().expected);
}

// Includes the edges of the ranges: 4294967295 for u32, 65535 and 0 for u16, and -0, which must
// read as 0. Text in dataBase64 is passed on unchecked, so "not base64 at all" is accepted. The
// key with a NUL is built with an explicit length of 4, as a plain literal would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Lines, AcceptedRequest,
    ::testing::Values(
        Accepted{R"({"type":"hello","version":1})", request::Hello{1}},
        Accepted{R"({"version":4294967295,"type":"hello"})", request::Hello{4294967295u}},
        Accepted{R"({"type":"attach","key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","cwd":null,"cols":80,"rows":24,)"
                 R"("env":[["TERM","xterm-256color"]]})",
                 request::Attach{kKey, std::nullopt, 80, 24, {{"TERM", "xterm-256color"}}}},
        // cwd absent and cwd null both mean no folder; "" is a folder text.
        Accepted{R"({"type":"attach","key":"k","cols":1,"rows":2,"env":[]})", request::Attach{"k", std::nullopt, 1, 2, {}}},
        Accepted{R"({"type":"attach","key":"k","cwd":"","cols":65535,"rows":0,"env":[]})",
                 request::Attach{"k", "", 65535, 0, {}}},
        Accepted{R"({"type":"attach","key":"k","cwd":"/t","cols":1,"rows":2,"env":[["A","1"],["A","2"]],"x":1})",
                 request::Attach{"k", "/t", 1, 2, {{"A", "1"}, {"A", "2"}}}},
        Accepted{R"({"type":"write","key":"k","dataBase64":"not base64 at all"})", request::Write{"k", "not base64 at all"}},
        Accepted{R"({"type":"close","key":"日本語"})", request::Close{"日本語"}},
        Accepted{R"({"type":"close","key":"a\u0000b\n"})", request::Close{std::string("a\0b\n", 4)}},
        // White space of any kind around the value, a carriage return, unknown keys.
        Accepted{" \t {\"type\":\"list\"}  \r\n", request::List{}},
        Accepted{"\u3000{ \"type\" : \"list\" , \"x\" : {\"y\":[1,2]} }\u00a0", request::List{}},
        Accepted{R"({"type":"shutdown","version":"ignored"})", request::Shutdown{}},
        Accepted{R"({"type":"resize","key":"k","cols":-0,"rows":30})", request::Resize{"k", 0, 30}},
        // The array form: tag, then the fields in order.
        Accepted{R"(["resize","0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60",100,30])", request::Resize{kKey, 100, 30}},
        Accepted{R"(["attach","k",null,80,24,[["A","b"]]])", request::Attach{"k", std::nullopt, 80, 24, {{"A", "b"}}}},
        Accepted{R"(["list"])", request::List{}}, Accepted{R"(["hello",1])", request::Hello{1}}));

// The failure is matched by a fragment, so the wording around it can change without breaking the
// table.
struct Refused {
  const char* line;
  const char* names;  // text the description must contain
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.line; }

class RefusedRequest : public ::testing::TestWithParam<Refused> {};

// rfind with position 0 matches only at the start, which makes the first check a prefix test.
TEST_P(RefusedRequest, GivesTheReaderFailure) {
  const auto decoded = decode_line<Request>(GetParam().line);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().rfind("読み取りに失敗: ", 0), 0u) << decoded.error();
  EXPECT_NE(decoded.error().find(GetParam().names), std::string::npos) << decoded.error();
}

// The `cols` rows separate the ways a number can fail: 65536 is past u16, -1 is negative, 80.5,
// 80.0 and 8e1 are floating point, and "80" is a string. For `version`, 4294967296 breaks the u32
// limit, while 18446744073709551616 does not fit 64 bits and arrives as floating point. 6e6666
// fails earlier, in the parser. Tags are case-sensitive, and an event's tag is unknown to a
// request.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedRequest,
    ::testing::Values(
        Refused{"", "parse error"}, Refused{"not json", "parse error"},
        Refused{R"({"type":"list"}{"type":"list"})", "parse error"},
        Refused{R"({"type":"list"} x)", "parse error"},
        Refused{R"({"type":"attach","key":"k","cwd":null,"cols":80,"rows":24})", "missing field `env`"},
        Refused{R"({"type":"attach","key":"k","cols":65536,"rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cols":-1,"rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cols":80.5,"rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cols":80.0,"rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cols":8e1,"rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cols":"80","rows":24,"env":[]})", "`cols`"},
        Refused{R"({"type":"attach","key":"k","cwd":3,"cols":80,"rows":24,"env":[]})", "`cwd`"},
        Refused{R"({"type":"attach","key":"k","cols":80,"rows":24,"env":[["A"]]})", "`env`"},
        Refused{R"({"type":"attach","key":"k","cols":80,"rows":24,"env":[["A","b","c"]]})", "`env`"},
        Refused{R"({"type":"attach","key":"k","cols":80,"rows":24,"env":[["A",null]]})", "`env`"},
        Refused{R"({"type":"attach","key":"k","cols":80,"rows":24,"env":{"A":"b"}})", "`env`"},
        Refused{R"({"type":"hello","version":4294967296})", "`version`"},
        Refused{R"({"type":"hello","version":18446744073709551616})", "`version`"},
        Refused{R"({"type":"hello","version":6e6666})", "number overflow"},
        Refused{R"({"type":"write","key":null,"dataBase64":""})", "`key`"},
        Refused{R"({"type":"close","key":"a","key":"b"})", "duplicate field `key`"},
        Refused{R"({"type":"list","type":"list"})", "duplicate field `type`"},
        Refused{R"({"type":"list","x":{"y":1,"y":1}})", "duplicate field `y`"},
        Refused{R"({"key":"k"})", "missing field `type`"}, Refused{R"({"type":7})", "`type`"},
        Refused{R"({"type":"Hello","version":1})", "unknown variant `Hello`"},
        Refused{R"({"type":"attached","key":"k"})", "unknown variant `attached`"},
        Refused{R"(["resize","k",100])", "missing field `rows`"},
        Refused{R"(["resize","k",100,30,1])", "invalid length"}, Refused{"[]", "missing field `type`"},
        Refused{R"("list")", "expected an object or an array"},
        Refused{"{\"type\":\"close\",\"key\":\"\xff\"}", "parse error"},
        Refused{R"({"type":"close","key":"\ud800"})", "parse error"}));

TEST(DecodeFailure, RepeatsOnlyAShortPartOfTheLineAndAlwaysAsText) {
  struct Case {
    // A std::string, since the long lines are put together at run time.
    std::string line;
    const char* names;
  };
  // The first two lines make the parser and then the tag check quote about 100000 characters. In
  // the last two the parser stops at the first byte of a multi-byte character, so its quotation
  // ends in half a character.
  for (const Case& c : {Case{R"({"type":"write","key":"k","dataBase64":")" + std::string(100000, 'A'),
                             "missing closing quote"},
                        Case{R"({"type":")" + std::string(100000, 'x') + R"("})", "unknown variant"},
                        Case{"tru€", "invalid literal"}, Case{"日本語", "invalid literal"}}) {
    const auto decoded = decode_line<Request>(c.line);
    ASSERT_FALSE(decoded.ok());
    const std::string& failure = decoded.error();
    EXPECT_EQ(failure.rfind("読み取りに失敗: ", 0), 0u) << failure.substr(0, 100);
    // The named fault must fall within the first 300 characters, before the cut.
    EXPECT_NE(failure.find(c.names), std::string::npos) << failure.substr(0, 100);
    // In bytes: the prefix takes 23, 300 ASCII characters take 300 and "…" takes 3, together 326.
    EXPECT_LT(failure.size(), 400u);
    // The JSON writer refuses text that is not UTF-8, so a successful encode shows that the
    // failure was repaired.
    EXPECT_TRUE(encode_line(Event(event::Error{failure})).ok()) << failure;  // so the daemon can answer it
  }
  EXPECT_EQ(read_failure(std::string(300, 'x')), "読み取りに失敗: " + std::string(300, 'x'));
  EXPECT_EQ(read_failure(std::string(301, 'x')), "読み取りに失敗: " + std::string(300, 'x') + "…");
  // 301 characters in 303 bytes: the limit counts characters, so the first "é" is number 300 and
  // stays whole.
  EXPECT_EQ(read_failure(std::string(299, 'x') + "éé"), "読み取りに失敗: " + std::string(299, 'x') + "é…");
  // The literal is split because "\x97b" would be read as one longer hex escape.
  EXPECT_EQ(read_failure("a\xe6\x97" "b\x80"), "読み取りに失敗: a\ufffd\ufffdb\ufffd");  // a cut character, a stray byte
}

TEST(DecodeEvent, ReadsEveryFieldAndTheOptionalOnes) {
  // Leaves out pid and instance, which must both come back as 0.
  const auto attached = decode_line<Event>(R"({"type":"attached","key":"k","resumed":true,"replayBase64":"","cwd":"/"})");
  ASSERT_TRUE(attached.ok()) << attached.error();
  EXPECT_EQ(attached.value(), Event(event::Attached{"k", true, "", "/", 0, 0}));

  // Mixes both forms in one list: an object record, then an array record, which has no tag and
  // starts at its key.
  const auto sessions = decode_line<Event>(
      R"({"type":"sessions","keys":[{"key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","cwd":"/tmp","startedAt":1765700000,"pid":813},["b","/",0,1]]})");
  ASSERT_TRUE(sessions.ok()) << sessions.error();
  EXPECT_EQ(sessions.value(), Event(event::Sessions{{{kKey, "/tmp", 1765700000, 813}, {"b", "/", 0, 1}}}));

  // An empty list is a valid answer, unlike a missing `keys`.
  const auto empty = decode_line<Event>(R"({"type":"sessions","keys":[]})");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), Event(event::Sessions{}));

  // In order: hello without the pid an event needs, a number for a boolean, a record without pid,
  // a key repeated inside a nested record, a negative instance, and a tag that only requests have.
  for (const char* refused :
       {R"({"type":"hello","version":1})", R"({"type":"attached","key":"k","resumed":1,"replayBase64":"","cwd":"/"})",
        R"({"type":"sessions","keys":[{"key":"k","cwd":"/","startedAt":1}]})",
        R"({"type":"sessions","keys":[{"key":"k","cwd":"/","startedAt":1,"pid":1,"pid":2}]})",
        R"({"type":"exited","key":"k","instance":-1})", R"({"type":"list"})"}) {
    EXPECT_FALSE(decode_line<Event>(refused).ok()) << refused;
  }
}

}  // namespace
}  // namespace ormavel::daemon_core
