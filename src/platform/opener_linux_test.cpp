/*
 * Checks the conversion of targets to URIs on its own, then the whole launch against a made-up
 * desktop. That desktop consists of a script, a desktop entry and a table of default applications
 * in a temporary folder, and the script's record shows what a handler receives.
 */
#include "platform/opener_linux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/opener.h"
#include "base/testing/eventually.h"
#include "base/testing/temp_dir.h"

namespace ormavel::platform {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;
using base::testing::eventually;

/// Runs the test from a folder of its own, so relative targets resolve there.
class OpenerTest : public ::testing::Test {
 protected:
  TempDir work;
  // Saved while the fixture is constructed, before SetUp moves away. TearDown returns here before
  // work is destroyed, so the process does not stand in a deleted folder.
  fs::path previous = fs::current_path();
  void SetUp() override { fs::current_path(work.path()); }
  void TearDown() override { fs::current_path(previous); }
};

TEST_F(OpenerTest, TargetsBecomeLinksThatNoHandlerReadsAsOptions) {
  const std::string here = "file://" + work.path().string();
  // A colon alone does not make a link: -x:y starts with no letter and becomes a path. Paths are
  // escaped byte by byte, so a space gives %20 and % gives %25, while the space in the https link
  // stays as it was.
  const std::pair<std::string, std::string> cases[] = {
      {"-n.txt", here + "/-n.txt"},
      {"--help", here + "/--help"},
      {"-x:y", here + "/-x:y"},
      {"sub/dir", here + "/sub/dir"},
      {"/tmp/a b%c", "file:///tmp/a%20b%25c"},
      {"/tmp/日本", "file:///tmp/%E6%97%A5%E6%9C%AC"},
      {"https://example.com/a?q=b c", "https://example.com/a?q=b c"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"file:///etc/hosts", "file:///etc/hosts"},
  };
  for (const auto& [target, uri] : cases) EXPECT_EQ(handler_uri(target), uri) << target;
}

/// A desktop whose only handler records the arguments it was started with.
TEST_F(OpenerTest, HandlerGetsTheTargetAsTheThingToOpen) {
  const fs::path data = work / "data", config = work / "config", record = work / "args.txt";
  fs::create_directories(data / "applications");
  fs::create_directories(config);
  // Appending keeps the records of both launches, one argument to a line.
  std::ofstream(work / "record.sh") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                     << record.string() << "'\n";
  fs::permissions(work / "record.sh", fs::perms::owner_all);
  std::ofstream(data / "applications" / "ormavel-record.desktop")
      << "[Desktop Entry]\nType=Application\nName=Record\nExec=" << (work / "record.sh").string()
      << " %u\nMimeType=text/plain;x-scheme-handler/x-ormavel-test;\n";
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\ntext/plain=ormavel-record.desktop\n"
         "x-scheme-handler/x-ormavel-test=ormavel-record.desktop\n";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (data.string() + ":/usr/share").c_str(), 1);
  // The file has to exist for GIO to find its type. The .txt ending leads to text/plain through
  // the MIME database, which is why /usr/share stays in XDG_DATA_DIRS.
  std::ofstream(work / "-n.txt") << "text\n";

  // The XDG variables are set before this point because GLib reads those folders once and keeps
  // them.
  auto opener = make_opener();
  EXPECT_EQ(opener->open("-n.txt"), std::nullopt);
  EXPECT_EQ(opener->open("x-ormavel-test:hello"), std::nullopt);
  const std::string expected = (work / "-n.txt").string() + "\nx-ormavel-test:hello\n";

  // The handler runs on its own; wait for both of its records.
  std::string recorded;
  // Both records have the same total length in either order, so the size tells when they are
  // complete.
  eventually([&] {
    std::ifstream in(record);
    recorded.assign(std::istreambuf_iterator<char>(in), {});
    return recorded.size() >= expected.size();
  });
  // Both handlers may finish in either order.
  EXPECT_TRUE(recorded == expected || recorded == "x-ormavel-test:hello\n" + (work / "-n.txt").string() + "\n")
      << recorded;

  // No handler, or nothing to open: the system's reason, no crash.
  const auto missing = opener->open((work / "missing.txt").string());
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->empty());
  EXPECT_TRUE(opener->open("x-ormavel-unknown:thing").has_value());
  // The explicit length keeps the NUL; a plain literal would end after the a.
  EXPECT_TRUE(opener->open(std::string("a\0b", 3)).has_value());
}

}  // namespace
}  // namespace ormavel::platform
