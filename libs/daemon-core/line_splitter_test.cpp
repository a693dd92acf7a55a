#include <gtest/gtest.h>

#include <vector>

#include "daemon-core/line_splitter.h"

namespace ormavel::daemon_core {
namespace {

using Status = LineSplitter::Status;

// Feeds the stream in pieces of `step` bytes and collects every line up to the end of the stream.
std::vector<std::string> split(std::string_view stream, std::size_t step, Status& last) {
  LineSplitter splitter;
  std::vector<std::string> lines;
  std::string line;
  last = Status::need_more;
  for (std::size_t at = 0; at < stream.size() && last != Status::not_utf8; at += step) {
    splitter.feed(stream.substr(at, step));
    while ((last = splitter.next(line)) == Status::line) lines.push_back(line);
  }
  if (last != Status::not_utf8 && (last = splitter.finish(line)) == Status::line) lines.push_back(line);
  return lines;
}

TEST(LineSplitter, CutsAtLineFeedsWhateverThePieces) {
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
  EXPECT_EQ(split("{\"a\":1}\n\xc3\x28\n{\"b\":2}\n", 4, last), std::vector<std::string>{"{\"a\":1}"});
  EXPECT_EQ(last, Status::not_utf8);
  EXPECT_EQ(split("ok\n\xed\xa0\x80", 100, last), std::vector<std::string>{"ok"});  // a surrogate at the end
  EXPECT_EQ(last, Status::not_utf8);
}

TEST(LineSplitter, ALongLineArrivesWhole) {
  const std::string big(100000, 'x');
  Status last{};
  EXPECT_EQ(split(big + "\n" + big + "\n", 8192, last), (std::vector<std::string>{big, big}));
}

}  // namespace
}  // namespace ormavel::daemon_core
