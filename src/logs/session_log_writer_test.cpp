/*
 * Drives a SessionLogWriter through its hooks and compares the text, profile and day that reach
 * append with what is expected. LogFixture ties the hooks to a manual clock, so a timed flush
 * comes at an exact millisecond and on the test's own thread. The final test puts EagerTimerThread
 * in its place, lets flushes race with writes, and holds the joined text against that of a run
 * without threads.
 */
#include "logs/session_log_writer.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logs/testing/fixtures.h"
#include "logs/testing/manual_time.h"

namespace ormavel::logs {
namespace {

using namespace std::literals;
using Clock = std::chrono::system_clock;
using testing::ManualTime;

// mktime reads the fields as local time, as the writer's stamps do, so the expected stamps hold in
// whatever time zone the test runs. The -1 leaves it to mktime to find out whether summer time
// applies.
Clock::time_point local_time(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return Clock::from_time_t(mktime(&t));
}

struct Append {
  std::string profile, day, text;
  bool operator==(const Append&) const = default;
};

/// A writer on a manual clock starting at 2026-03-07 09:05:07 local time, whose appends are kept.
struct LogFixture {
  ManualTime time{local_time(2026, 3, 7, 9, 5, 7)};
  std::string profile = "work";
  Failure refusal;  // what every append answers
  std::vector<Append> appends;
  std::vector<std::string> told;
  // Stays the last member: it is destroyed first, and its destructor may still flush through hooks
  // that use the members above.
  SessionLogWriter writer{SessionLogHooks{
      .now = [this] { return time.now(); },
      .schedule = [this](auto delay, auto task) { return time.schedule(delay, std::move(task)); },
      .profile_name = [this] { return profile; },
      .append =
          [this](std::string_view name, std::string_view day, std::string_view text) {
            // Kept even when the append is refused, so appends lists the attempts and not the
            // successes.
            appends.push_back({std::string(name), std::string(day), std::string(text)});
            return refusal;
          },
      .failed = [this](const std::string& message) { told.push_back(message); },
  }};

  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const Append& a : appends) all.push_back(a.text);
    return all;
  }
};

struct TextCase {
  const char* name;
  std::vector<std::string> batches;
  std::string logged;
};

class LoggedText : public ::testing::TestWithParam<TextCase> {};

// The clock stands still and the batches are small, so neither the timer nor the size flushes:
// stop() makes the single append, and each line carries the same stamp.
TEST_P(LoggedText, IsWhatThePageLogged) {
  LogFixture log;
  for (const std::string& batch : GetParam().batches) log.writer.write(batch);
  log.writer.stop();
  EXPECT_EQ(log.appends, (std::vector<Append>{{"work", "2026-03-07", GetParam().logged}}));
}

const std::string S = "[09:05:07] ";
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// Where a batch ends matters. A CR at the end of a batch is written before its LF is seen, so
// "a\r" then "\nb" keeps the CR that "a\r\n" in one batch loses. The byte order mark is looked for
// in the first decoded text that is not empty, before escapes are stripped: a batch holding only
// part of the mark leaves the search open, while one holding only an escape ends it. A final E0 80
// gives two replacements at once, since it can begin no character and is not held back.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoggedText,
    ::testing::Values(
        TextCase{"lines_ended_by_cr_lf_or_lf", {"a\r\nb\n", "c"}, S + "a\n" + S + "b\n" + S + "c"},
        TextCase{"cr_lf_split_between_batches", {"a\r", "\nb"}, S + "a\r\n" + S + "b"},
        TextCase{"progress_line_keeps_its_carriage_returns", {"10%\r50%\r100%\r\n"}, S + "10%\r50%\r100%\n"},
        TextCase{"character_split_between_batches", {"\xE2\x82", "\xAC\n"}, S + "€\n"},
        TextCase{"four_byte_character_in_single_bytes", {"\xF0", "\x9F", "\x98", "\x80"}, S + "😀"},
        TextCase{"cut_character_not_completed", {"a\xE2\x82", "b"}, S + "a" + R + "b"},
        TextCase{"one_replacement_per_maximal_subpart",
                 {"\x80|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xF5|\xE0\x80"},
                 S + R + "|" + R + R + "|" + R + R + R + "|" + R + R + R + R + "|" + R + "|" + R + R},
        TextCase{"character_cut_short_at_stop_is_dropped", {"ab\xE2\x82"}, S + "ab"},
        TextCase{"byte_order_mark_goes_only_at_the_very_start", {"\xEF\xBB", "\xBF" "a\xEF\xBB\xBF"}, S + "a\uFEFF"},
        TextCase{"byte_order_mark_after_an_escape_stays", {"\x1b[0m", "\xEF\xBB\xBF" "a"}, S + "\uFEFFa"},
        TextCase{"colours_cursor_moves_modes_and_cursor_styles",
                 {"\x1b[1;31mred\x1b[0m \x1b[12;4H\x1b[?2004h\x1b[2 qx\n"}, S + "red x\n"},
        TextCase{"titles_and_folder_reports", {"\x1b]0;title\x07\x1b]7;file:///tmp\x1b\\$ ls\n"}, S + "$ ls\n"},
        TextCase{"charset_keypad_dcs_and_apc", {"\x1b(B\x1b)0\x1b=\x1b>\x1bPq#0;2\x1b\\\x1b_app\x1b\\ok\n"}, S + "ok\n"},
        TextCase{"controls_go_tabs_stay", {"\x07" "a\x08\tb\x00\x7f\x0e\n"s}, S + "a\tb\n"},
        TextCase{"escape_split_between_batches_leaves_its_tail", {"\x1b[3", "1mred\n"}, S + "[31mred\n"},
        TextCase{"unended_strings_stay_while_later_escapes_go",
                 {"\x1b]0;t\x1b[31mred\x1bPq\x1b(Bx\n"}, S + "]0;tredPqx\n"},
        TextCase{"private_marker_and_colon_forms", {"\x1b[>4;1mx\x1b[1:2my\x1b[>c\x1b[=1u\x1b[<u\n"}, S + "xy\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionLogWriter, FlushesThreeSecondsAfterTheFirstUnsentWrite) {
  LogFixture log;
  log.writer.write("a\r\nb");
  log.time.advance(1s);
  log.writer.write("c\n");
  // Now 2.999 s after the first write. The second write, at 1 s, found a timer set and did not
  // start another, so the flush is due at 3 s and not at 4 s.
  log.time.advance(1999ms);
  EXPECT_TRUE(log.appends.empty());
  log.time.advance(1ms);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{S + "a\n" + S + "bc\n"}));

  log.writer.write("d\n");  // a new wait, with the time of this write
  log.time.advance(2999ms);
  EXPECT_EQ(log.appends.size(), 1u);
  log.time.advance(1ms);
  EXPECT_EQ(log.texts().back(), "[09:05:10] d\n");
  EXPECT_EQ(log.time.pending(), 0u);
}

TEST(SessionLogWriter, FlushesAtOnceAt65536Utf16Units) {
  LogFixture log;
  // é is two bytes but one unit: 131,048 bytes wait without a flush.
  std::string accents;
  // The stamp takes 11 units and one is left free: 11 + 65,524 = 65,535, so the "y" that follows
  // reaches the limit exactly.
  for (int i = 0; i < 65'536 - 11 - 1; ++i) accents += "é";
  log.writer.write(accents);
  EXPECT_TRUE(log.appends.empty());
  log.writer.write("y");
  ASSERT_EQ(log.appends.size(), 1u);
  EXPECT_EQ(log.time.pending(), 0u);  // its timer went with it

  // The line goes on without a stamp; 😀 is two units and fills the last two.
  log.writer.write(std::string(65'536 - 2, 'x'));
  EXPECT_EQ(log.appends.size(), 1u);
  log.writer.write("😀");
  EXPECT_EQ(log.appends.size(), 2u);
  EXPECT_EQ(log.time.pending(), 0u);

  // A batch over the limit goes out whole in one append, and no timer is set because the size is
  // checked first.
  log.writer.write(std::string(70'000, 'z'));
  EXPECT_EQ(log.appends.size(), 3u);
  EXPECT_EQ(log.time.pending(), 0u);
}

TEST(SessionLogWriter, OutputOfOnlyEscapesKeepsNothingAndSetsNoTimer) {
  LogFixture log;
  log.writer.write("\x1b[32m\x1b[2J\x1b[H");
  EXPECT_EQ(log.time.pending(), 0u);
  // With no text waiting, the flush returns before it asks for the profile or appends, so no empty
  // append is made.
  log.writer.stop();
  EXPECT_TRUE(log.appends.empty());
}

TEST(SessionLogWriter, NamesTheFileByTheProfileAndDayAtTheFlush) {
  LogFixture log;
  log.time = ManualTime(local_time(2026, 3, 7, 23, 59, 58));
  log.writer.write("late\n");
  log.profile = "";
  // The flush comes at 00:00:01, so a line stamped 23:59:58 goes to the log of the 8th: the stamp
  // is read at the write, the day and profile at the flush.
  log.time.advance(3s);
  log.profile = "home";
  log.writer.write("next\n");
  log.writer.stop();
  EXPECT_EQ(log.appends, (std::vector<Append>{{"", "2026-03-08", "[23:59:58] late\n"},
                                              {"home", "2026-03-08", "[00:00:01] next\n"}}));
}

TEST(SessionLogWriter, LosesRefusedTextAndTellsTheFirstFailureOnce) {
  LogFixture log;
  log.refusal = "ログを書けません: No space left on device";
  log.writer.write("one\n");
  log.time.advance(3s);
  log.writer.write("two\n");
  log.writer.stop();
  // The second append holds only "two", so refused text is not tried again.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{S + "one\n", "[09:05:10] two\n"}));
  EXPECT_EQ(log.told, (std::vector<std::string>{"ログを書けません: No space left on device"}));
}

/// Runs each task on its own thread as soon as it can, ignoring both the delay and the cancel,
/// so flushes race with writes and cancelled timers still run.
class EagerTimerThread {
 public:
  EagerTimerThread() : thread_([this] { run(); }) {}
  ~EagerTimerThread() {
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  std::function<void()> schedule(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    // Cancelling does nothing, so a task whose flush has already happened still runs, and the
    // writer has to tell by the timer's number that it is stale.
    return [] {};
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
      // Reached with an empty queue only when ending, so tasks still queued are run before the
      // thread stops.
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task runs unlocked because it takes the writer's buffer lock, while add() calls
      // schedule() with that lock held. Keeping this mutex here could leave each thread waiting
      // for the other.
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
  // Declared last so that the mutex, the queue and the flag exist before run() uses them.
  std::thread thread_;
};

TEST(SessionLogWriter, KeepsTheTextWholeAndInOrderWhileFlushesRaceWritesAndProfileChanges) {
  std::string output;  // long enough for flushes by size on the pump's thread too
  for (int i = 0; i < 40; ++i) output += testing::recorded("top.typescript") + testing::recorded("gcc-color.typescript");
  const Clock::time_point fixed = local_time(2026, 3, 7, 9, 5, 7);
  auto batches = [&](auto each) {
    // Batch sizes go 1, 2, up to 97 and then start again at 1. Both runs must cut the output at
    // the same places, since a split escape or CR LF changes the logged text.
    for (std::size_t at = 0, size = 1; at < output.size(); at += size, size = size % 97 + 1) {
      each(std::string_view(output).substr(at, size));
    }
  };

  std::string expected;
  {
    LogFixture alone;
    alone.time = ManualTime(fixed);
    batches([&](std::string_view batch) { alone.writer.write(batch); });
    alone.writer.stop();
    for (const std::string& text : alone.texts()) expected += text;
  }

  EagerTimerThread timers;  // outlives the writer: its late tasks must find nothing to do
  std::mutex profile_mutex;
  std::string profile = "a";
  std::string appended;
  std::atomic<int> appending{0};
  std::atomic<bool> overlapped{false};
  {
    SessionLogWriter writer(SessionLogHooks{
        .now = [&] { return fixed; },
        .schedule = [&](auto, auto task) { return timers.schedule(std::move(task)); },
        .profile_name =
            [&] {
              std::lock_guard lock(profile_mutex);
              return profile;
            },
        .append =
            [&](std::string_view, std::string_view, std::string_view text) -> Failure {
              // A count other than 0 before the addition means that another append is still
              // running. The string appended has no lock of its own and relies on the writer to
              // make one append at a time.
              if (appending.fetch_add(1) != 0) overlapped = true;
              std::this_thread::sleep_for(50us);  // a disk's time, so flushes of both threads meet
              appended += text;
              appending.fetch_sub(1);
              return std::nullopt;
            },
        .failed = [](const std::string&) {},
    });
    std::atomic<bool> pumped{false};
    std::thread pump([&] {
      batches([&](std::string_view batch) { writer.write(batch); });
      pumped = true;
    });
    for (int i = 0; !pumped; ++i) {
      std::lock_guard lock(profile_mutex);
      profile = i % 2 ? "a" : "b";
    }
    pump.join();
    // Its flush waits for an append in progress, and tasks that run later find no timer set, so
    // appended no longer changes when it is compared below.
    writer.stop();
  }
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(appended, expected);
}

}  // namespace
}  // namespace ormavel::logs
