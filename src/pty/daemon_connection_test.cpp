#include "pty/daemon_connection.h"

#include <gtest/gtest.h>

#include "daemon-core/line_codec.h"

namespace ormavel::pty::daemon {
namespace {

namespace core = daemon_core;

// The short road must read a line exactly as the full reader does, or leave it to that reader.
TEST(WrittenOutput, ReadsTheDaemonsOwnFormAndLeavesEveryOtherLineToTheFullReader) {
  struct Case {
    const char* line;
    bool short_road;
  };
  const Case cases[] = {
      {R"({"type":"output","key":"K-1","dataBase64":"YWJj"})", true},
      {R"({"type":"output","key":"","dataBase64":""})", true},
      {R"({"type":"output","key":"K\"1","dataBase64":"YWJj"})", false},   // an escape in the key
      {R"({"type":"output","key":"K","dataBase64":"YW\/j"})", false},     // an escape in the data
      {R"({"type":"output","dataBase64":"YWJj","key":"K"})", false},      // another key order
      {R"({"type":"output","key":"K","dataBase64":"YWJj","x":1})", false},  // a key it does not know
      {R"({"type":"output","key":"K","dataBase64":"YWJj"} )", false},
      {R"({"type":"exited","key":"K","instance":1})", false},
      {R"({"type":"output","key":"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto output = written_output(c.line);
    EXPECT_EQ(output.has_value(), c.short_road);
    if (!output) continue;
    const auto full = core::decode_line<core::Event>(c.line);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(core::Event(*output), full.value());
  }
}

}  // namespace
}  // namespace ormavel::pty::daemon
