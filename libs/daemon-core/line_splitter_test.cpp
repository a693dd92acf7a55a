/*
 * Each test runs whole streams through split, which feeds a fresh splitter in pieces of a fixed
 * size and returns the lines, with the final status in last. Running the same stream with several
 * piece sizes shows that the places where feeds divide it change neither the lines nor the
 * outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "codec/base64.h"
#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"

namespace ormavel::daemon_core {
namespace {

using Status = LineSplitter::Status;

// Feeds the stream in pieces of `step` bytes and collects every line up to the end of the stream
// or up to a fatal status.
std::vector<std::string> split(std::string_view stream, std::size_t step, Status& last,
                               std::size_t max_line_bytes = kMaxLineBytes) {
  LineSplitter splitter(max_line_bytes);
  std::vector<std::string> lines;
  std::string line;
  last = Status::need_more;
  for (std::size_t at = 0; at < stream.size() && last == Status::need_more; at += step) {
    splitter.feed(stream.substr(at, step));
    while ((last = splitter.next(line)) == Status::line) lines.push_back(line);
  }
  // finish runs only if nothing fatal came before. A stream that ends in a line feed leaves
  // need_more here, while an unterminated tail leaves line.
  if (last == Status::need_more && (last = splitter.finish(line)) == Status::line) lines.push_back(line);
  return lines;
}

TEST(LineSplitter, CutsAtLineFeedsWhateverThePieces) {
  // The blank lines and the one holding just U+2028 yield nothing. The \\n inside the third object
  // is a backslash and a letter, so it does not cut.
  const std::string stream = "{\"a\":1}\r\n\n   \r\n\t{\"b\":2}  \n\u2028\n{\"c\":\"\\n\"}\r\n{\"tail\":3}";
  for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{8192}}) {
    Status last{};
    EXPECT_EQ(split(stream, step, last),
              (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "{\"c\":\"\\n\"}", "{\"tail\":3}"}))
        << step;
  }
}

TEST(LineSplitter, ALineThatIsNotUtf8EndsTheStream) {
  Status last{};
  // 0xC3 opens a two-byte character and 0x28 cannot continue it, so the valid line behind it is
  // not returned.
  EXPECT_EQ(split("{\"a\":1}\n\xc3\x28\n{\"b\":2}\n", 4, last), std::vector<std::string>{"{\"a\":1}"});
  EXPECT_EQ(last, Status::not_utf8);
  EXPECT_EQ(split("ok\n\xed\xa0\x80", 100, last), std::vector<std::string>{"ok"});  // a surrogate at the end
  EXPECT_EQ(last, Status::not_utf8);
}

TEST(LineSplitter, ALongLineArrivesWhole) {
  // Each line spans more than twelve feeds of 8192 bytes, so the search has to carry on across
  // feeds.
  const std::string big(100000, 'x');
  Status last{};
  EXPECT_EQ(split(big + "\n" + big + "\n", 8192, last), (std::vector<std::string>{big, big}));
}

TEST(LineSplitter, ALineOverTheLimitEndsTheStream) {
  struct Case {
    const char* stream;
    std::vector<std::string> lines;
    Status last;
  };
  for (const Case& c : {
           Case{"12345678\nabc", {"12345678", "abc"}, Status::line},  // exactly the limit
           Case{"  12345678  \r\n", {}, Status::too_long},            // white space counts
           Case{"ok\n123456789\nlater\n", {"ok"}, Status::too_long},
           Case{"ok\n123456789", {"ok"}, Status::too_long},  // refused before its line feed comes
       }) {
    // With a limit of 8, step 1 refuses "123456789" once its ninth byte is buffered, before any
    // line feed. Step 100 delivers the stream at once, so a line that has its line feed is refused
    // by the check on its length.
    for (std::size_t step : {std::size_t{1}, std::size_t{4}, std::size_t{100}}) {
      Status last{};
      EXPECT_EQ(split(c.stream, step, last, 8), c.lines) << c.stream << " " << step;
      EXPECT_EQ(last, c.last) << c.stream << " " << step;
    }
  }
}

TEST(LineSplitter, TheLimitLetsTheLongestLinesOfBothSidesThrough) {
  // A "write" of a whole browser frame, and an "attached" with a full replay.
  const std::vector<std::uint8_t> replay(262144, 0xff);
  for (const std::string& line :
       {R"({"type":"write","key":"0D6F4B52-3C1A-4E8B-9F27-5A1C2E3D4B60","dataBase64":")" +
            std::string(16u << 20, 'A') + "\"}\n",
        encode_line(Event(event::Attached{"k", true, codec::base64_encode(replay), std::string(4096, '/'), 1, 1}))
            .value()}) {
    Status last{};
    const auto lines = split(line, kReadBufferSize, last);
    ASSERT_EQ(lines.size(), 1u);
    // The one byte of difference is the line feed; nothing else may be lost.
    EXPECT_EQ(lines[0].size() + 1, line.size());
  }
}

}  // namespace
}  // namespace ormavel::daemon_core
