#include "app/launch_mode.h"

#include <gtest/gtest.h>

using ormavel::app::LaunchMode;
using ormavel::app::parse_launch_mode;

TEST(LaunchMode, ChoosesTransportFromArgumentsAndDisplay) {
  struct Case {
    std::vector<std::string> args;
    bool display;
    bool browser;
    std::uint16_t port;
  };
  const Case cases[] = {
      {{"ormavel"}, true, false, 0},
      {{"ormavel"}, false, true, 0},
      {{"ormavel", "--serve"}, true, true, 0},
      {{"ormavel", "--serve=8123"}, true, true, 8123},
      {{"ormavel", "--open-dir", "/tmp", "--serve=0"}, true, true, 0},
  };
  for (const auto& c : cases) {
    LaunchMode mode;
    EXPECT_FALSE(parse_launch_mode(c.args, c.display, mode));
    EXPECT_EQ(mode.browser, c.browser);
    EXPECT_EQ(mode.port, c.port);
  }
}

TEST(LaunchMode, RefusesBadPorts) {
  for (const char* bad : {"--serve=", "--serve=x", "--serve=70000", "--serve=-1", "--serve=80a"}) {
    LaunchMode mode;
    EXPECT_TRUE(parse_launch_mode({"ormavel", bad}, true, mode)) << bad;
  }
}
