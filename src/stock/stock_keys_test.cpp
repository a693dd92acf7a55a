/*
 * Checks the precedence of the key sources and the move of file keys into the store, using a
 * temporary folder and an in-memory store. The fixture sets up both afresh for each test, and read
 * runs read_keys over them with the environment given as a map. Reported causes collect in kept_,
 * which lets a test tell a completed move from a refused one.
 */
#include "stock/stock_keys.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ormavel::stock {
namespace {

namespace fs = std::filesystem;

class StockKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/stock-keys-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The mode is set explicitly because the one given at creation depends on the process's umask.
  void write_file(const std::string& text, mode_t mode = 0600) {
    std::ofstream(dir_ / kKeysFile) << text;
    ::chmod((dir_ / kKeysFile).c_str(), mode);
  }
  std::string file_text() {
    std::ifstream in(dir_ / kKeysFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  StockKeys read(std::map<std::string, std::string> env = {}) {
    KeySources sources{dir_, &store_, [env](const std::string& name) -> std::optional<std::string> {
                         auto found = env.find(name);
                         return found == env.end() ? std::nullopt : std::optional<std::string>(found->second);
                       },
                       [this](const std::string& cause) { kept_.push_back(cause); }};
    return read_keys(sources);
  }

  fs::path dir_;
  platform::MemoryCredentialStore store_;
  std::vector<std::string> kept_;
};

TEST_F(StockKeysTest, TheFileComesBeforeTheStoreWhichComesBeforeTheEnvironment) {
  // write returns a failure when there is one, so a false result means the key was stored.
  ASSERT_FALSE(store_.write(kCredentialService, "pixabay", "from-store"));
  ASSERT_FALSE(store_.write(kCredentialService, "pexels", "store-pexels"));
  write_file(R"({"unsplash": "", "pexels": "file-pexels"})");
  const auto keys = read({{"UNSPLASH_ACCESS_KEY", "env-u"}, {"PIXABAY_API_KEY", "env-p"}, {"PEXELS_API_KEY", "env-x"}});
  // The file's empty "unsplash" counts as present and hides "env-u"; "pixabay" is absent from the
  // file, so the store supplies it ahead of "env-p".
  EXPECT_EQ(keys, (StockKeys{{"unsplash", ""}, {"pixabay", "from-store"}, {"pexels", "file-pexels"}}));
}

TEST_F(StockKeysTest, TheEnvironmentIsTrimmedAndABlankValueCountsAsNone) {
  const auto keys = read({{"UNSPLASH_ACCESS_KEY", "  u-key \n"}, {"PIXABAY_API_KEY", "   "}});
  EXPECT_EQ(keys, (StockKeys{{"unsplash", "u-key"}}));
}

TEST_F(StockKeysTest, AFileWithAValueThatIsNotATextGivesNoKeyAtAllAndStaysAsItIs) {
  write_file(R"({"pixabay": 42, "pexels": "x"})");
  // The number under "pixabay" also discards the valid "pexels" beside it, which lets the
  // environment's value through.
  EXPECT_EQ(read({{"PEXELS_API_KEY", "env"}}), (StockKeys{{"pexels", "env"}}));
  EXPECT_EQ(file_text(), R"({"pixabay": 42, "pexels": "x"})");
  write_file("not json");
  EXPECT_TRUE(read().empty());
}

TEST_F(StockKeysTest, MovedKeysLeaveTheFileWhichKeepsTheRestAndStaysTheUsersAlone) {
  write_file(R"({"unsplash": "u1", "pexels": "", "note": "mine"})");
  EXPECT_EQ(read(), (StockKeys{{"unsplash", "u1"}, {"pexels", ""}, {"note", "mine"}}));
  EXPECT_EQ(store_.read(kCredentialService, "unsplash").value, "u1");
  // Compared as parsed JSON because the rewrite changes the layout. Only the moved name is gone;
  // the empty key and the unrelated note remain.
  EXPECT_EQ(nlohmann::json::parse(file_text()), nlohmann::json::parse(R"({"pexels": "", "note": "mine"})"));
  struct stat info{};
  ASSERT_EQ(::stat((dir_ / kKeysFile).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(kept_.empty());
  // The next search finds the key in the store.
  EXPECT_EQ(read().at("unsplash"), "u1");
}

TEST_F(StockKeysTest, ARefusingStoreLeavesTheFileAndSaysWhy) {
  store_.fail_writes("no secret service");
  write_file(R"({"unsplash": "u1"})");
  EXPECT_EQ(read(), (StockKeys{{"unsplash", "u1"}}));
  // Compared as raw text this time: a refused move must not rewrite the file at all, not even its
  // spacing.
  EXPECT_EQ(file_text(), R"({"unsplash": "u1"})");
  EXPECT_EQ(kept_, (std::vector<std::string>{"no secret service"}));
}

}  // namespace
}  // namespace ormavel::stock
