/*
 * Runs the frame parser over two tables, one of frames that must be read and one of frames that
 * must be refused. The first test compares every member of the result, the second only asks that
 * nothing comes back. Rows do not affect each other, since the parser builds a new reader on each
 * call.
 */
#include "remote-core/host_inbound.h"

#include <gtest/gtest.h>

namespace ormavel_remote_core::relay {
namespace {

// An absent member and a null one both show up as std::nullopt, which differs from an empty text.
struct Expected {
  std::uint64_t c;
  std::optional<std::string> d;
  std::optional<std::string> ev;
};

TEST(ParseHostInbound, ReadsObjectAndArrayFrames) {
  // In the row with the nested "extra" object, the inner "c" and "d" lie below the top level, so
  // they neither fill the frame nor count as duplicates of the outer members. The row with
  // 18446744073709551615 holds the largest accepted client number.
  const std::pair<std::string_view, Expected> cases[] = {
      {R"({"c":3,"ev":"open"})", {3, std::nullopt, "open"}},
      {R"({"c":3,"d":"AAEC"})", {3, "AAEC", std::nullopt}},
      {R"({"c":3,"ev":"close"})", {3, std::nullopt, "close"}},
      {R"({"c":7})", {7, std::nullopt, std::nullopt}},
      {R"({"c":7,"extra":1})", {7, std::nullopt, std::nullopt}},
      {R"({"extra":{"c":"x","list":[1,{"d":2}]},"c":7,"d":null,"ev":null})", {7, std::nullopt, std::nullopt}},
      {R"({"ev":"anything","c":0,"d":"x"})", {0, "x", "anything"}},
      {" \n{\"c\":18446744073709551615}\r\n ", {18446744073709551615u, std::nullopt, std::nullopt}},
      {R"({"c":-0})", {0, std::nullopt, std::nullopt}},
      {R"([5,"AAEC",null])", {5, "AAEC", std::nullopt}},
      {R"([5,null,"close"])", {5, std::nullopt, "close"}},
      {R"({"c":1,"d":"caf\u00e9"})", {1, "caf\xc3\xa9", std::nullopt}},
  };
  for (const auto& [frame, expected] : cases) {
    const auto parsed = parse_host_inbound(frame);
    // Ends the test on a refused frame, because the lines below dereference the optional.
    ASSERT_TRUE(parsed.has_value()) << frame;
    EXPECT_EQ(parsed->c, expected.c) << frame;
    EXPECT_EQ(parsed->d, expected.d) << frame;
    EXPECT_EQ(parsed->ev, expected.ev) << frame;
  }
}

TEST(ParseHostInbound, RefusesEverythingElse) {
  // Whole values such as 1.0 and 1e2 are refused because the JSON reader delivers them as floats.
  // Arrays need exactly three elements, so [5] fails although {"c":5} would pass.
  const std::string_view refused[] = {
      "",
      "null",
      "3",
      R"("c")",
      R"({})",
      R"({"d":"x"})",  // no client
      R"({"c":null})",
      R"({"c":-1})",
      R"({"c":1.5})",
      R"({"c":1.0})",
      R"({"c":1e2})",
      R"({"c":18446744073709551616})",  // past 64 bits
      R"({"c":"3"})",
      R"({"c":true})",
      R"({"c":[3]})",
      R"({"c":1,"d":2})",
      R"({"c":1,"d":{}})",
      R"({"c":1,"ev":false})",
      R"({"c":1,"ev":["open"]})",
      R"({"c":1,"c":2})",  // member twice
      R"({"c":1,"d":"a","d":null})",
      R"({"c":1,"x":1,"x":2})",
      R"({"c":1} x)",  // text after the value
      R"({"c":1}{"c":2})",
      R"({"c":1)",
      R"({"c":1,})",
      R"({'c':1})",
      R"({"c":1,"d":"\ud800"})",   // lone surrogate
      "{\"c\":1,\"d\":\"\xff\"}",  // not UTF-8
      R"([])",
      R"([5])",
      R"([5,null])",
      R"([5,null,null,null])",
      R"([-5,null,null])",
      R"(["5",null,null])",
      R"([5,1,null])",
      R"([5,null,[]])",
  };
  for (const auto frame : refused) EXPECT_FALSE(parse_host_inbound(frame).has_value()) << frame;
}

}  // namespace
}  // namespace ormavel_remote_core::relay
