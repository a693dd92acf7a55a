/*
 * Checks which addresses count as reachable for a phone and where the computer's name is taken
 * from. The name tests point PATH at a directory of their own and write small shell scripts into
 * it, so computer_name runs those instead of the machine's real programs. Each test sets
 * ORMAVEL_MAC_NAME itself, because that variable comes before both programs.
 */
#include "remote/lan_address.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pty/scoped_env_for_test.h"

namespace ormavel::remote {
namespace {

namespace fs = std::filesystem;

TEST(LanAddress, OnlyAddressesAPhoneCouldReachAreUsable) {
  for (const char* address : {"0.0.0.0", "127.0.0.1", "127.4.5.6", "::", "::1", "", "not an address"}) {
    EXPECT_FALSE(usable_lan_address(address)) << address;
  }
  for (const char* address : {"192.168.1.20", "10.0.0.2", "fe80::1"}) EXPECT_TRUE(usable_lan_address(address)) << address;
}

/// Programs named hostnamectl and hostname on a PATH of their own.
class ComputerName : public ::testing::Test {
 protected:
  ComputerName() : bin_(fs::temp_directory_path() / ("remote-name-" + std::to_string(::getpid()))) {
    fs::remove_all(bin_);
    fs::create_directories(bin_);
    env_.set("PATH", bin_.string());
  }
  ~ComputerName() override { fs::remove_all(bin_); }

  // Bodies should keep to shell builtins, since PATH holds nothing but these scripts. Writing the
  // same name again replaces the script.
  void program(const std::string& name, const std::string& body) {
    const fs::path file = bin_ / name;
    // The temporary stream closes at the end of this statement, so the script is complete before
    // anything runs it.
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
  }

  fs::path bin_;
  pty::testing::ScopedEnv env_;
};

TEST_F(ComputerName, TakesTheFirstNonBlankSourceTrimmed) {
  // Prints only when asked with --pretty, and the noise on stderr must not end up in the name.
  program("hostnamectl", "[ \"$1\" = --pretty ] && printf '  Pretty Mac \\n' && echo noise >&2");
  program("hostname", "echo plain-host");
  const struct {
    std::optional<std::string> env;
    const char* expected;
  } cases[] = {
      {"  Named Mac \t", "Named Mac"},
      {"Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac", "Caf\xc3\xa9 \xe6\x9d\xb1\xe4\xba\xac"},
      {"   ", "Pretty Mac"},
      {std::nullopt, "Pretty Mac"},
      {"\xff\xfe", "Pretty Mac"},  // not text
  };
  for (const auto& c : cases) {
    env_.set("ORMAVEL_MAC_NAME", c.env);
    EXPECT_EQ(computer_name(), c.expected);
  }
}

TEST_F(ComputerName, FallsBackWhenAProgramFailsOrSaysNothing) {
  env_.set("ORMAVEL_MAC_NAME", std::nullopt);
  program("hostname", "echo ' plain-host '");
  // Output of a program that exits non-zero is dropped, even though it is non-blank text on
  // stdout.
  program("hostnamectl", "echo 'System has not been booted with systemd'; exit 1");
  EXPECT_EQ(computer_name(), "plain-host");
  program("hostnamectl", "echo '   '");
  EXPECT_EQ(computer_name(), "plain-host");
  program("hostname", "exit 0");
  EXPECT_EQ(computer_name(), "");
  // With neither program on PATH the answer is still an empty string, not an error.
  fs::remove(bin_ / "hostname");
  fs::remove(bin_ / "hostnamectl");
  EXPECT_EQ(computer_name(), "");
}

}  // namespace
}  // namespace ormavel::remote
