/*
 * Drives parse_launch_mode with whole command lines, each starting with a program name because the
 * parser skips args[0]. One test covers the choice of transport and port, one the refused port
 * texts, and one the help and version answers together with unknown arguments.
 */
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
  // The last row shows two things: the folder after --open-dir is skipped rather than refused as
  // unknown, and port 0 counts as a given port.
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
  // The texts fail at different parts of the check: nothing after the "=", no digits, a number
  // above 65535, a minus sign that an unsigned parse does not take, and a leftover "a" after 80.
  for (const char* bad : {"--serve=", "--serve=x", "--serve=70000", "--serve=-1", "--serve=80a"}) {
    LaunchMode mode;
    EXPECT_TRUE(parse_launch_mode({"ormavel", bad}, true, mode)) << bad;
  }
}

TEST(LaunchMode, AnswersHelpAndVersionAndRefusesUnknownArguments) {
  using Answer = LaunchMode::Answer;
  struct Case {
    std::vector<std::string> args;
    bool accepted;
    Answer answer;
  };
  const Case cases[] = {
      {{"ormavel", "--help"}, true, Answer::usage},
      {{"ormavel", "-h", "--serve"}, true, Answer::usage},
      {{"ormavel", "--version"}, true, Answer::version},
      {{"ormavel", "--version", "--help"}, true, Answer::usage},
      {{"ormavel", "--open-dir", "--help"}, true, Answer::none},  // a folder named --help
      {{"ormavel", "--open-dir=/tmp", "--serve=0"}, true, Answer::none},
      {{"ormavel", "--serv"}, false, Answer::none},
      {{"ormavel", "--open-directory=/a"}, false, Answer::none},
      {{"ormavel", "/tmp"}, false, Answer::none},
      {{"ormavel", "-x"}, false, Answer::none},
  };
  for (const auto& c : cases) {
    LaunchMode mode;
    const auto error = parse_launch_mode(c.args, true, mode);
    // The parser returns no text on success, hence the negation. Each row has at least two
    // arguments, so args[1] can name it in a failure message.
    EXPECT_EQ(!error, c.accepted) << c.args[1];
    // A refused command line leaves the mode partly filled, so the answer is compared for accepted
    // rows only.
    if (c.accepted) EXPECT_EQ(mode.answer, c.answer) << c.args[1];
  }
}
