// The memory of spent nonces as a later run finds it: private, bounded, and never through a link.
#include "remote/nonce_memory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ormavel::remote {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder named after the process id; the file itself is not created, so a
// test starts without one unless it plants it.
class Nonces : public ::testing::Test {
 protected:
  Nonces() : dir_(fs::temp_directory_path() / ("remote-nonces-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~Nonces() override { fs::remove_all(dir_); }

  // Overwrites the tail of sixteen A's with the number, keeping the length a nonce needs: 10 gives
  // fourteen A's and "10".
  static std::string nonce(int n) {
    std::string text = "AAAAAAAAAAAAAAAA";
    const std::string digits = std::to_string(n);
    return text.replace(text.size() - digits.size(), digits.size(), digits);
  }
  std::size_t lines() const {
    std::ifstream in(file_);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
  }

  fs::path dir_;
  // Built from dir_, so it has to stay declared after it.
  fs::path file_ = dir_ / "remote-nonces";
};

TEST_F(Nonces, ASpentNonceStaysSpentForTheNextRunWithinTheBound) {
  constexpr std::size_t kPerSet = 4;
  {
    NonceMemory first(file_, kPerSet);
    // With four per set, 4 and 8 each turn the sets over: 0 to 3 are dropped, 4 to 7 are the
    // previous set and 8 to 10 the current one, seven lines in all.
    for (int n = 0; n < 11; ++n) ASSERT_TRUE(first.first_use(nonce(n)));
    EXPECT_FALSE(first.first_use(nonce(10)));
  }
  EXPECT_LE(lines(), 2 * kPerSet);
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  NonceMemory next(file_, kPerSet);
  // The newest are still spent; the oldest have left the bound.
  for (int n = 7; n < 11; ++n) EXPECT_FALSE(next.first_use(nonce(n))) << n;
  EXPECT_TRUE(next.first_use(nonce(0)));
  EXPECT_TRUE(next.first_use(nonce(99)));
}

TEST_F(Nonces, WhatIsNotAFileOfNoncesCountsAsEmpty) {
  const fs::path elsewhere = dir_ / "elsewhere";
  const struct {
    const char* name;
    std::function<void()> plant;
    bool spent;  ///< whether AAAA…1 counts as spent afterwards
  } cases[] = {
      {"lines of other things", [&] { std::ofstream(file_) << "short\n" << std::string(16, '!') << "\n" << nonce(1) << "\n"; }, true},
      {"a link", [&] {
         std::ofstream(elsewhere) << nonce(1) << "\n";
         fs::create_symlink(elsewhere, file_);
       }, false},
      {"a folder", [&] { fs::create_directory(file_); }, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(file_);
    fs::remove_all(elsewhere);
    c.plant();
    NonceMemory memory(file_, 4);
    // Behind the link the nonce does stand in the target file, yet it must count as new because
    // the link is not followed.
    EXPECT_EQ(!memory.first_use(nonce(1)), c.spent) << c.name;
    // The second use is refused from memory, whether or not the file could be written.
    EXPECT_FALSE(memory.first_use(nonce(1))) << c.name;
    if (fs::exists(elsewhere)) {
      std::ifstream in(elsewhere);
      std::stringstream text;
      text << in.rdbuf();
      EXPECT_EQ(text.str(), nonce(1) + "\n") << c.name << ": the link's target is never written";
    }
  }
}

}  // namespace
}  // namespace ormavel::remote
