/*
 * Compares cleaned terminal output with exact expected text. Tables of small cases go through
 * clean_day, one group for each stage: removing escapes, dropping lines, then grouping and
 * repeats. Recorded sessions and long generated days follow, some fed to a DayCleaner in pieces to
 * show that its state carries over from one add to the next. Text is complete only after finish,
 * which cleans a last line without a newline.
 */
#include "logs/log_clean.h"

#include <gtest/gtest.h>

#include "codec/utf8.h"
#include "logs/testing/fixtures.h"

namespace ormavel::logs {
namespace {

using testing::recorded;

// One input with the text it must clean to; rule names the case when it fails.
struct Case {
  const char* rule;
  std::string in;
  std::string out;
};

// clean_day starts a new cleaner for each case, so a line met in one case is not a repeat in the
// next.
void expect_cleaned(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(clean_day(c.in), c.out) << c.rule;
}

// Lines cut from the recordings in testdata (ls, g++, top, vim, wget under script(1)).
TEST(LogClean, RemovesWhatTheTerminalActedOn) {
  // Sequences are removed, not carried out. A carriage return does not overwrite and a cursor move
  // does not break the line, so both wget bars end up on one line and vim's text follows 51B
  // directly. Output ends in a newline even where the input has none.
  expect_cleaned({
      {"colours (ls)", "drwxr-xr-x 2 root root 4096 May 25  2023 \x1b[01;34mauth.conf.d\x1b[0m\r\n",
       "drwxr-xr-x 2 root root 4096 May 25  2023 auth.conf.d\n"},
      {"colours and erase to end of line (g++)",
       "\x1b[01m\x1b[Kbad.cpp:4:14:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kno matching function\r\n",
       "bad.cpp:4:14: error: no matching function\n"},
      {"hyperlink closed by BEL (g++)",
       "{aka int} [\x1b[01;31m\x1b[K\x1b]8;;https://gcc.gnu.org/onlinedocs/gcc/Warning-Options.html#index-fpermissive"
       "\x07-fpermissive\x1b]8;;\x07\x1b[m\x1b[K]\r\n",
       "{aka int} [-fpermissive]\n"},
      {"keypad mode, cursor moves, character set (top)",
       "\x1b[?1h\x1b=\x1b[?25l\x1b[H\x1b[2J\x1b(B\x1b[mtop - 01:11:31 up 24 min\x1b(B\x1b[m\x1b[39;49m\x1b[K\r\n",
       "top - 01:11:31 up 24 min\n"},
      {"private parameters and window ops (vim)",
       "\x1b[?1049h\x1b[22;0;0t\x1b[>4;2m\x1b[?2004h\x1b[10;1H\"f.txt\" 2L, 51B\x1b[1;1Hfirst line of the file\r\n",
       "\"f.txt\" 2L, 51Bfirst line of the file\n"},
      {"progress bar redrawn with CR (wget)",
       "\r/dev/null  10%[=>   ] 416.00K  2.00MB/s\r/dev/null  20%[===> ] 832.00K  2.00MB/s\r\n",
       "/dev/null  10%[=>   ] 416.00K  2.00MB/s/dev/null  20%[===> ] 832.00K  2.00MB/s\n"},
      {"title closed by ESC backslash", "\x1b]0;user@host: ~/src\x1b\\$ ls -l --color\r\n", "$ ls -l --color\n"},
      {"unfinished sequences drop the rest of the line", "visible text here\x1b[12;3", "visible text here\n"},
      {"unfinished title drops the rest of the line", "visible text here\x1b]0;title", "visible text here\n"},
      {"escape as the last byte", "trailing escape\x1b", "trailing escape\n"},
      {"C0, C1 and DEL go, tabs stay", "bell\x07 and\x7f\tdel\xc2\x9b here\n", "bell and\tdel here\n"},
      {"ill-formed UTF-8 becomes U+FFFD", "bytes \xff\xfe and more\n", "bytes \uFFFD\uFFFD and more\n"},
  });
}

// Controls are stripped before the stamp is looked for, so the stamp's own bracket must survive
// the removal of remains such as [1;32m right after it.
TEST(LogClean, RemainsOfSequencesWithoutEsc) {
  // The page's log writer strips what it knows; a sequence split between two of its batches,
  // or one with ">" parameters, reaches the log without its ESC.
  expect_cleaned({
      {"private parameters", "[09:15:02] [>4;2m[?1h\"f.txt\" 2L, 51B\n", "[09:15]\n\"f.txt\" 2L, 51B\n"},
      {"colour before a bracketed word", "[09:15:04] [1;32m[OK] service started\n", "[09:15]\n[OK] service started\n"},
      {"colour at the end", "[09:15:05] all tests passed[0m\n", "[09:15]\nall tests passed\n"},
      {"brackets that are text", "list [1] [abc] [ [x] ok\n", "list [1] [abc] [ [x] ok\n"},
      {"parameters not closed by a letter", "value [12;3 and [200~ stay\n", "value [12;3 and [200~ stay\n"},
  });
}

// The opposite risk to the test above: removing too much. The text next to a marker, and bracketed
// timings that begin like a colour code, must come through whole.
TEST(LogClean, KeepsTextThatOnlyLooksLikeASequence) {
  expect_cleaned({
      // Ending CSI at the first letter made ESC[200~ eat the first letter of the paste.
      {"bracketed paste markers", "\x1b[200~git status --short\x1b[201~\r\n", "git status --short\n"},
      {"delete key echo", "\x1b[3~removed one character\r\n", "removed one character\n"},
      // "[12m" looked like a colour whose ESC was lost: the line became "...done s]".
      {"timing in brackets", "[09:15:03] vite build done [12ms]\n", "[09:15]\nvite build done [12ms]\n"},
      {"minutes and seconds", "[09:15:03] job finished [2m 3s]\n", "[09:15]\njob finished [2m 3s]\n"},
  });
}

// The limit is ten characters, counted after the stamp and trailing white space are gone. The
// Japanese line has exactly ten in 30 bytes and stays; "short one" has nine and goes.
TEST(LogClean, DropsShortStatusAndDecorationLines) {
  // Apart from the length cases, dropped inputs are long enough to pass the length check, so the
  // named rule is what removes them. For the activity word, the letters before "ing…" are walked
  // back to the word's start: "rendering…" starts in lower case and stays, and "…ing…" has no
  // letters there, so it stays too.
  expect_cleaned({
      {"10 characters stay", "0123456789\n", "0123456789\n"},
      {"9 characters go", "012345678\n", ""},
      {"characters, not bytes", "日本語のテキストです\n", "日本語のテキストです\n"},
      {"short after the stamp", "[09:15:40] short one\n", ""},
      {"trailing white space does not count", "short one \t\u3000\n", ""},
      {"status texts", "[09:15:40] esc to interrupt · 1.2k tokens\n", ""},
      {"thinking anywhere", "I am still thinking about it\n", ""},
      {"key hints", "press ctrl+c again to exit\n", ""},
      {"waiting with an ellipsis", "Waiting\u2026 for the server\n", ""},
      {"box border", "\u256d\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256e\n", ""},
      {"box border with spaces", "  \u2502          \u2502  \n", ""},
      {"box line holding text", "\u2502 some text here \u2502\n", "\u2502 some text here \u2502\n"},
      {"spinner", "\u273b Pondering deeply\n", ""},
      {"bullet star", "* list item here\n", ""},
      {"middle dot first", "\u00b7 working on it now\n", ""},
      {"spinner after white space", "   \u2722 still spinning\n", ""},
      {"capitalised activity word", "  Running\u2026 the test suite\n", ""},
      {"lower-case activity word stays", "still rendering\u2026 frames\n", "still rendering\u2026 frames\n"},
      {"no letters before ing", "looking at \u2026ing\u2026 here\n", "looking at \u2026ing\u2026 here\n"},
      {"step counter with a middle dot", "3/10 \u00b7 building the docs\n", ""},
      {"step counter without a dot stays", "3/10 steps completed\n", "3/10 steps completed\n"},
      {"a date counts as a counter", "2026/03/07 \u00b7 release\n", ""},
      {"a word with letters is not a counter", "a/10 \u00b7 building the docs\n", "a/10 \u00b7 building the docs\n"},
  });
}

// Headings come from characters 1 to 5 of the stamp, the hour and minute, and are written along
// with a kept line.
TEST(LogClean, GroupsByMinuteAndDropsRepeats) {
  // In the worked example the line at 09:16 repeats the one at 09:15. It is dropped before
  // anything is written for it, so no [09:16] heading appears. A line without a stamp stays under
  // the current heading, and a heading gets an empty line before it once something has been
  // written.
  expect_cleaned({
      {"empty", "", ""},
      {"the worked example",
       "[09:15:38] $ make test\n[09:15:39] \u273b Pondering\u2026\n[09:15:40] all 42 tests passed\n"
       "[09:16:10] all 42 tests passed\n",
       "[09:15]\n$ make test\nall 42 tests passed\n"},
      {"a new minute gets a heading after an empty line",
       "[09:15:40] first minute line\n[09:16:01] second minute line\n",
       "[09:15]\nfirst minute line\n\n[09:16]\nsecond minute line\n"},
      {"unstamped lines come before any heading",
       "plain line at the top\n[09:15:40] stamped line here\nplain line in between\n",
       "plain line at the top\n\n[09:15]\nstamped line here\nplain line in between\n"},
      {"repeats anywhere in the day", "line number one\nline number two\nline number one\n",
       "line number one\nline number two\n"},
      {"the stamp is not part of the comparison", "[09:15:40] same text here\n[10:20:00] same text here\n",
       "[09:15]\nsame text here\n"},
      {"no space after the stamp", "[09:15:40]hello world\n", "[09:15]\nhello world\n"},
      {"stamp by byte position only", "[ab:cd:ef] hello world\n", "[ab:cd]\nhello world\n"},
      {"leading white space stays", "[09:15:40]     indented text   \n", "[09:15]\n    indented text\n"},
  });
}

TEST(LogClean, RecordedProgramsComeOutAsPlainText) {
  for (const char* name : {"ls-color.typescript", "gcc-color.typescript", "top.typescript", "vim.typescript",
                           "wget-progress.typescript"}) {
    const std::string out = clean_day(recorded(name));
    EXPECT_FALSE(out.empty()) << name;
    EXPECT_TRUE(codec::is_valid_utf8(out)) << name;
    // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
    // fail the comparison.
    for (const char c : out) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << name;
  }
  const std::string top = clean_day(recorded("top.typescript"));
  // The text opens with the line itself, with no heading before it, since this line carries no
  // stamp.
  EXPECT_TRUE(top.starts_with("top - 01:11:31 up 24 min,  0 user,  load average: 10.36, 7.40, 3.98\n")) << top;
  EXPECT_NE(top.find("\nTasks: 154 total,   2 running, 152 sleeping,   0 stopped,   0 zombie\n"), std::string::npos);
  const std::string gcc = clean_day(recorded("gcc-color.typescript"));
  // The newlines on both sides require the whole line to match, so leftovers of a colour sequence
  // at either end would show.
  EXPECT_NE(gcc.find("\nbad.cpp:6:10: error: \u2018undefined_name\u2019 was not declared in this scope\n"),
            std::string::npos);
  // Only the end of the line is fixed here, because other text comes before it. A link's address
  // left behind would break the match.
  EXPECT_NE(gcc.find("{aka \u2018int\u2019} [-fpermissive]\n"), std::string::npos);
}

TEST(LogClean, PiecesGiveTheSameTextAsTheWhole) {
  std::string day;
  for (const char* name : {"gcc-color.typescript", "top.typescript", "wget-progress.typescript", "vim.typescript"})
    day += recorded(name);
  // No newline follows these two bytes, so they are still waiting when finish runs and must be
  // replaced there as ill-formed.
  day += "\xe2\x80";  // a character cut off at the end of the file
  const std::string whole = clean_day(day);
  // Size 1 splits each escape sequence and multi-byte character; 4096 can bring several whole
  // lines in one piece, which are then checked for UTF-8 together.
  for (const std::size_t size : {1, 2, 3, 7, 100, 4096}) {
    // A fresh cleaner for each size: a reused one would drop the whole day as repeats.
    DayCleaner cleaner;
    std::string out;
    for (std::size_t i = 0; i < day.size(); i += size) cleaner.add(std::string_view(day).substr(i, size), out);
    cleaner.finish(out);
    EXPECT_EQ(out, whole) << "pieces of " << size;
  }
}

TEST(LogClean, HeadingIsWrittenOnlyBeforeTheFirstKeptLine) {
  DayCleaner quiet("2026-03-07\n\n");
  std::string out;
  // The first line is too short and the second starts like a spinner, so nothing is kept and the
  // lead must not appear.
  quiet.add("short\n* spinner line here\n", out);
  quiet.finish(out);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(quiet.wrote_anything());

  DayCleaner cleaner("2026-03-07\n\n");
  cleaner.add("short\n[09:15:40] kept line here\n", out);
  cleaner.finish(out);
  // The empty line before the heading comes from the lead's own newlines; the cleaner adds one
  // only after it has written a line.
  EXPECT_EQ(out, "2026-03-07\n\n[09:15]\nkept line here\n");
}

TEST(LogClean, ARepeatIsDroppedHoweverFarBackItsFirstShowingIs) {
  std::string day;
  for (int i = 0; i < 300'000; ++i) day += "distinct line " + std::to_string(i) + "\n";
  // The repeat comes 300,000 lines after its first showing, so a memory limited to recent lines
  // would let it through.
  const std::string cleaned = clean_day(day + "distinct line 0\n");
  // Compared first because a difference in size makes a short report.
  EXPECT_EQ(cleaned.size(), day.size());
  EXPECT_TRUE(cleaned == day);  // not EXPECT_EQ, whose report of a difference this long would not end
}

TEST(LogClean, RepeatsAreDroppedAcrossAStreamLargerThanAnyBuffer) {
  // About 14 MB in pieces of 64 KiB + 1: every line comes back later, in another order and
  // another minute, dressed so that it cleans to the same text; lines that differ by one
  // character stay.
  constexpr int kLines = 150'000;
  const auto text = [](int i) { return "line " + std::to_string(i) + " of a long stream"; };
  std::string day, expected = "[09:00]\n";
  for (int i = 0; i < kLines; ++i) {
    // The colour codes and the carriage return must vanish for this line to match its plain copy
    // in the second pass.
    day += "[09:00:00] \x1b[32m" + text(i) + "\x1b[0m\r\n";
    expected += text(i) + "\n";
  }
  // 7919 and 150,000 share no factor, so the product's remainder visits each line once in a
  // scattered order. The largest product, 1,187,842,081, still fits an int. Being repeats, these
  // lines add neither text nor a [10:00] heading to expected.
  for (int i = 0; i < kLines; ++i) day += "[10:00:00] " + text(i * 7919 % kLines) + " \t\r\n";
  for (int i = 0; i < kLines; i += 1000) {
    // The exclamation mark makes these 150 lines new. Without a stamp they get no heading and
    // follow the [09:00] lines directly.
    day += text(i) + "!\n";
    expected += text(i) + "!\n";
  }
  // One byte more than 64 KiB, so the cuts shift against any power-of-two boundary.
  constexpr std::size_t kPiece = 64 * 1024 + 1;
  DayCleaner cleaner;
  std::string out;
  for (std::size_t at = 0; at < day.size(); at += kPiece) cleaner.add(std::string_view(day).substr(at, kPiece), out);
  cleaner.finish(out);
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected);  // not EXPECT_EQ, whose report of a difference this long would not end
}

}  // namespace
}  // namespace ormavel::logs
