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
    bool port_given;
  };
  using ormavel::app::kDefaultServePort;
  const Case cases[] = {
      {{"ormavel"}, true, false, kDefaultServePort, false},
      {{"ormavel"}, false, true, kDefaultServePort, false},
      {{"ormavel", "--serve"}, true, true, kDefaultServePort, false},
      {{"ormavel", "--serve=8123"}, true, true, 8123, true},
      {{"ormavel", "--open-dir", "/tmp", "--serve=0"}, true, true, 0, true},
  };
  for (const auto& c : cases) {
    LaunchMode mode;
    EXPECT_FALSE(parse_launch_mode(c.args, c.display, mode));
    EXPECT_EQ(mode.browser, c.browser);
    EXPECT_EQ(mode.port, c.port);
    EXPECT_EQ(mode.port_given, c.port_given);
  }
}

TEST(LaunchMode, RefusesBadPorts) {
  for (const char* bad : {"--serve=", "--serve=x", "--serve=70000", "--serve=-1", "--serve=80a"}) {
    LaunchMode mode;
    EXPECT_TRUE(parse_launch_mode({"ormavel", bad}, true, mode)) << bad;
  }
}
