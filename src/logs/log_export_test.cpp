/*
 * Checks the log export from day files on disk to the finished text, through each of its three
 * entry points. Every test writes day files into a temporary log root and exports one or more
 * profiles, either to a string, to a file in a second temporary folder, or to a sink that fails.
 * The expected texts fix the layout of the day sections, and the expected errors tell apart a
 * missing log, an unreadable one and one with nothing left after cleaning. The file tests also
 * look at what remains in the download folder.
 */
#include "logs/log_export.h"

#include <gtest/gtest.h>

#include "logs/log_clean.h"
#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::recorded;
using testing::TempDir;
using testing::write_file;

class LogExportTest : public ::testing::Test {
 protected:
  TempDir logs;
  TempDir downloads;

  void day(const std::string& profile, const std::string& name, const std::string& text) {
    write_file(logs.path() / profile / name, text);
  }
  // Hidden files are listed too, so a leftover .part file from an export would show up here.
  std::vector<std::string> download_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(downloads.path())) names.push_back(entry.path().filename());
    // A space sorts before a dot, so a name ending in " (2).txt" comes before the same name with
    // plain ".txt".
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(LogExportTest, JoinsCleanedDaysOldestFirst) {
  // The later day is written first, so the order in the result has to come from sorting the names,
  // not from the order of creation.
  day("Default", "2026-03-08.log", "[09:00:00] second day line\n");
  day("Default", "2026-03-07.log", "[23:59:58] first day line\n[23:59:59] first day again\n");
  day("Default", "2026-03-07b.log", "short\n* only noise here\n");  // cleans to nothing: no section
  // Left out by its extension: only names ending in .log count as day files.
  day("Default", "notes.txt", "[09:00:00] not a day file at all\n");
  day("Default", "2026-03-09.log", "[08:00:00] bad byte \xff here\n");

  auto text = export_text(logs.path(), "Default");
  ASSERT_TRUE(text.ok()) << text.error();
  // 23:59:58 and 23:59:59 fall in the same minute and share one heading. A section ends with a
  // newline and the next begins with two more, which leaves two blank lines between days.
  EXPECT_EQ(text.value(),
            "2026-03-07\n\n[23:59]\nfirst day line\nfirst day again\n"
            "\n\n2026-03-08\n\n[09:00]\nsecond day line\n"
            "\n\n2026-03-09\n\n[08:00]\nbad byte \uFFFD here\n");
}

TEST_F(LogExportTest, ReportsWhatIsMissing) {
  auto missing = export_text(logs.path(), "Nobody");
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("記録が見つかりません: ")) << missing.error();

  // The folder and the day file exist, but cleaning drops each of these lines, which is a
  // different error from a missing log.
  day("Quiet", "2026-03-07.log", "ok\n\x1b[2J\n* spinner line\n");
  auto quiet = export_text(logs.path(), "Quiet");
  ASSERT_FALSE(quiet.ok());
  EXPECT_EQ(quiet.error(), "書き出せる記録がありません");

  // A folder with a day file's name passes the extension filter and can even be opened for
  // reading; it is the read that fails.
  fs::create_directories(logs.path() / "Broken" / "2026-03-07.log");
  auto broken = export_text(logs.path(), "Broken");
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().starts_with("記録を読めません: ")) << broken.error();
}

TEST_F(LogExportTest, RefusesALinkInPlaceOfTheProfileFolder) {
  TempDir outside;
  write_file(outside.path() / "2026-03-07.log", "[09:00:00] somebody else's line\n");
  fs::create_directory_symlink(outside.path(), logs.path() / "Default");
  auto text = export_text(logs.path(), "Default");
  ASSERT_FALSE(text.ok());
  // The whole message is compared, because a folder that is merely absent would give the same
  // opening words.
  EXPECT_EQ(text.error(), "記録が見つかりません: 「Default」はシンボリックリンクです（リンク先は使いません）");
}

TEST_F(LogExportTest, ProfileNamesAreMadeSafeForTheLookup) {
  // The slash in a/b becomes an underscore, so the lookup below finds this folder instead of a
  // folder b inside a.
  day("a_b", "2026-03-07.log", "[09:00:00] the a_b profile line\n");
  auto text = export_text(logs.path(), "a/b");
  ASSERT_TRUE(text.ok()) << text.error();
  auto escape = export_text(logs.path(), "../" + logs.path().filename().string());
  ASSERT_FALSE(escape.ok());
}

TEST_F(LogExportTest, WritesNewFilesInTheDownloadFolder) {
  day("Default", "2026-03-06.log", "[09:00:00] first exported line\n");
  day("Default", "2026-03-07.log", "[09:00:00] second exported line\n");
  const auto expected = export_text(logs.path(), "Default");
  ASSERT_TRUE(expected.ok());

  auto first = export_file(logs.path(), "Default", downloads.path());
  ASSERT_TRUE(first.ok()) << first.error();
  // The name carries the last day that was written, without its dashes: 2026-03-07 gives 20260307,
  // although the text starts with the 6th.
  EXPECT_EQ(first.value(), downloads.path() / "Default_ターミナルの記録_20260307.txt");
  EXPECT_EQ(read_file(first.value()), expected.value());

  auto second = export_file(logs.path(), "Default", downloads.path());
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second.value(), downloads.path() / "Default_ターミナルの記録_20260307 (2).txt");
  fs::create_directory(downloads.path() / "Default_ターミナルの記録_20260307 (3).txt");  // a folder takes a name too
  auto fourth = export_file(logs.path(), "Default", downloads.path());
  ASSERT_TRUE(fourth.ok()) << fourth.error();
  // Number 2 is taken by the second export and 3 by the folder, so the first free name is number
  // 4.
  EXPECT_EQ(fourth.value().filename(), "Default_ターミナルの記録_20260307 (4).txt");

  // Nothing half-written is left behind, and nothing was replaced.
  EXPECT_EQ(download_names(), (std::vector<std::string>{"Default_ターミナルの記録_20260307 (2).txt",
                                                        "Default_ターミナルの記録_20260307 (3).txt",
                                                        "Default_ターミナルの記録_20260307 (4).txt",
                                                        "Default_ターミナルの記録_20260307.txt"}));
}

TEST_F(LogExportTest, FileFailuresLeaveNothingBehind) {
  auto missing = export_file(logs.path(), "Nobody", downloads.path());
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.error().starts_with("記録が見つかりません: ")) << missing.error();

  day("Quiet", "2026-03-07.log", "* spinner line\n");
  auto quiet = export_file(logs.path(), "Quiet", downloads.path());
  ASSERT_FALSE(quiet.ok());
  EXPECT_EQ(quiet.error(), "書き出せる記録がありません");
  // The temporary file is created before the days are cleaned, so this shows that it is removed
  // again when cleaning finds nothing to export.
  EXPECT_TRUE(download_names().empty());

  // Day files are looked up before the download folder, so the next two cases need a real log to
  // get as far as their own errors.
  day("Default", "2026-03-07.log", "[09:00:00] a line to export\n");
  auto no_folder = export_file(logs.path(), "Default", Outcome<fs::path>::fail("HOME が設定されていません"));
  ASSERT_FALSE(no_folder.ok());
  EXPECT_EQ(no_folder.error(), "ダウンロードフォルダが見つかりません: HOME が設定されていません");

  auto gone = export_file(logs.path(), "Default", downloads.path() / "missing");
  ASSERT_FALSE(gone.ok());
  EXPECT_TRUE(gone.error().starts_with("保存できません: ")) << gone.error();
}

TEST_F(LogExportTest, LargeDaysStreamToTheSameText) {
  // Several hand-over pieces per day, with the recordings' long lines crossing read boundaries.
  std::string big;
  for (int i = 0; i < 200; ++i) {
    // The minutes run from 10 to 59 and start again at i = 50, so they stay two digits wide.
    big += "[10:" + std::to_string(10 + i % 50) + ":00] pass number " + std::to_string(i) + " of the run\n";
    big += recorded("top.typescript");
    big += recorded("gcc-color.typescript");
  }
  day("Default", "2026-03-07.log", big);
  day("Default", "2026-03-08.log", big + "tail without a newline at the end");
  auto file = export_file(logs.path(), "Default", downloads.path());
  ASSERT_TRUE(file.ok()) << file.error();
  // Cleaning the day in a single call gives the text that the piecewise export must match. Both
  // days hold the same content, so it serves for both; the unfinished last line gains a newline.
  const std::string once = clean_day(big);
  EXPECT_EQ(read_file(file.value()),
            "2026-03-07\n\n" + once + "\n\n2026-03-08\n\n" + once + "tail without a newline at the end\n");
}

TEST_F(LogExportTest, AFailingSinkEndsTheExport) {
  // Fails on each call but still empties the text, as ExportSink asks of take.
  struct FullDisk : ExportSink {
    int calls = 0;
    Failure take(std::string& text) override {
      ++calls;
      text.clear();
      return "保存できません: No space left on device";
    }
  } sink;
  std::string big;
  // Numbered so that no two lines are alike. Cleaned, a day comes to over 500,000 bytes against a
  // hand-over size of 65,536, so the first take comes in the middle of the first day.
  for (int i = 0; i < 20000; ++i) big += "[10:00:00] distinct line number " + std::to_string(i) + "\n";
  day("Default", "2026-03-07.log", big);
  day("Default", "2026-03-08.log", big);
  auto written = export_days(logs.path(), "Default", sink);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "保存できません: No space left on device");
  // One call proves that the rest of the first day, the second day and the final hand-over are all
  // skipped once the sink has failed.
  EXPECT_EQ(sink.calls, 1);
}

}  // namespace
}  // namespace ormavel::logs
