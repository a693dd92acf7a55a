/*
 * Saves data URLs into temporary folders and looks at what results: names, contents, number of
 * files and inode. Most expected names are computed with the same hash functions the saving code
 * uses, so fixed digits in the first test pin those functions down separately. The shared image is
 * 3008 bytes long, and the tests for cut-off and failed writes pick sizes below that.
 */
#include "files/saved_images.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/testing/temp_dir.h"
#include "codec/base64.h"
#include "files/content_hash.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;
using base::testing::TempDir;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string data_url(std::string_view type, std::string_view content) {
  return "data:" + std::string(type) + ";base64," + codec::base64_encode(bytes_of(content));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

const std::string kImage = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(3000, 'x');

TEST(ContentHash, KnownValuesAsSixteenDigits) {
  EXPECT_EQ(hex16(content_hash(bytes_of(""))), "bd60acb658c79e45");
  EXPECT_EQ(hex16(content_hash(bytes_of("hello"))), "875d2e6a522e4e9c");
  // Shifting right by 8 bits leaves 13 significant digits, so three leading zeros must pad them to
  // sixteen.
  EXPECT_EQ(hex16(0x0123456789abcdefULL >> 8), "000123456789abcd");
}

TEST(SavedImages, OneImageOneHashAFileForEachType) {
  TempDir data;
  const auto png = save_data_url(data.path(), data_url("image/png", kImage), "backgrounds");
  const auto jpg = save_data_url(data.path(), data_url("image/jpeg", kImage), "backgrounds");
  ASSERT_TRUE(png.ok()) << png.error();
  ASSERT_TRUE(jpg.ok()) << jpg.error();
  const std::string hash = hex16(content_hash(bytes_of(kImage)));
  EXPECT_EQ(png.value(), data / "backgrounds" / (hash + ".png"));
  EXPECT_EQ(jpg.value(), data / "backgrounds" / (hash + ".jpg"));
  EXPECT_EQ(read_file(png.value()), kImage);
  EXPECT_EQ(read_file(jpg.value()), kImage);
  EXPECT_EQ(std::distance(fs::directory_iterator(data / "backgrounds"), fs::directory_iterator()), 2);
}

TEST(SavedImages, ExtensionFromTheExactMediaType) {
  TempDir data;
  // Everything before ";base64," is compared whole and by case, so a charset or capitals fall
  // through to ".jpg". The cases all save the same three bytes, so the four ".jpg" ones end up at
  // one file.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"image/webp", ".webp"}, {"image/png", ".png"},  {"image/gif", ".gif"},
      {"image/jpeg", ".jpg"},  {"IMAGE/PNG", ".jpg"}, {"image/png;charset=x", ".jpg"}, {"", ".jpg"},
  };
  for (const auto& [type, extension] : cases) {
    const auto saved = save_data_url(data.path(), data_url(type, "abc"), "notify-icons");
    ASSERT_TRUE(saved.ok()) << type;
    EXPECT_EQ(saved.value().extension(), extension) << type;
  }
}

TEST(SavedImages, ASecondSaveLeavesTheFileAlone) {
  TempDir data;
  const auto first = save_data_url(data.path(), data_url("image/png", kImage), "backgrounds");
  ASSERT_TRUE(first.ok());
  struct stat before {};
  ASSERT_EQ(::stat(first.value().c_str(), &before), 0);
  const auto second = save_data_url(data.path(), data_url("image/png", kImage), "backgrounds");
  ASSERT_TRUE(second.ok());
  struct stat after {};
  ASSERT_EQ(::stat(second.value().c_str(), &after), 0);
  EXPECT_EQ(second.value(), first.value());
  // A replacement would come in by rename with another inode, so an equal inode and time show that
  // the file was left in place.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(SavedImages, ACutOffFileIsWrittenAgain) {
  TempDir data;
  const fs::path target = data / "backgrounds" / (hex16(content_hash(bytes_of(kImage))) + ".png");
  fs::create_directories(target.parent_path());
  // These 100 bytes sit under the right name but with the wrong size, so they must not be taken
  // for the image.
  std::ofstream(target, std::ios::binary) << kImage.substr(0, 100);
  const auto saved = save_data_url(data.path(), data_url("image/png", kImage), "backgrounds");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value(), target);
  EXPECT_EQ(read_file(target), kImage);
}

TEST(SavedImages, AFailedWriteLeavesNoFileUnderTheName) {
  TempDir data;
  const fs::path target = data / "backgrounds" / (hex16(content_hash(bytes_of(kImage))) + ".png");
  // A file size limit makes the write fail part way, as a full disk would.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit small = old_limit;
  // 1000 is below the image's 3008 bytes. Only the soft limit is lowered, as an unprivileged
  // process couldn't raise the hard one back. With SIGXFSZ ignored, the write returns an error
  // instead of ending the process.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto saved = save_data_url(data.path(), data_url("image/png", kImage), "backgrounds");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  // Limit and handler are put back before the assertions, since a failing ASSERT leaves the test
  // at once and later tests in the process would inherit them.
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(saved.ok());
  EXPECT_TRUE(saved.error().starts_with("書き込み失敗: ")) << saved.error();
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  // The folder was created before the write, and the temporary file must be gone from it as well.
  EXPECT_TRUE(fs::is_empty(target.parent_path()));
}

TEST(SavedImages, AnEmptyImageIsAnEmptyFile) {
  TempDir data;
  const auto saved = save_data_url(data.path(), "data:image/png;base64,", "backgrounds");
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(saved.value().filename(), "bd60acb658c79e45.png");
  EXPECT_EQ(fs::file_size(saved.value()), 0u);
}

TEST(SavedImages, Refusals) {
  TempDir data;
  // A file already holding this name keeps a folder from being made there.
  std::ofstream(data / "plain-file") << "x";
  struct Case {
    fs::path data_dir;
    std::string url;
    std::string folder;
    std::string message;
  };
  // The cases follow the order of the checks, from URL to folder. "QR==" holds one byte in 12
  // bits: "R" is 17, or 010001, whose last four bits carry no data and must be zero.
  const std::vector<Case> cases = {
      {data.path(), "https://example.com/a.png", "backgrounds", "data URLではありません"},
      {data.path(), "data", "backgrounds", "data URLではありません"},
      {data.path(), "data:image/png,abc", "backgrounds", "base64のdata URLではありません"},
      {data.path(), "data:image/png;base64,!!!", "backgrounds", "base64デコード失敗: invalid length 3 (not a multiple of 4)"},
      {data.path(), "data:image/png;base64,QR==", "backgrounds", "base64デコード失敗: invalid last symbol 0x52 at offset 1 (spare bits set)"},
      {data / "missing" / "deeper", data_url("image/png", "a"), "backgrounds", "保存先の取得失敗: "},
      {data.path(), data_url("image/png", "a"), "plain-file", "保存先の作成失敗: "},
  };
  for (const auto& c : cases) {
    const auto saved = save_data_url(c.data_dir, c.url, c.folder);
    ASSERT_FALSE(saved.ok()) << c.url;
    EXPECT_TRUE(saved.error().starts_with(c.message)) << c.url << " -> " << saved.error();
  }
}

}  // namespace
}  // namespace ormavel::files
