#pragma once
// A session's terminal log, written from its output as the output pump sends it: decoded as
// UTF-8, stripped of escapes, each line stamped with the local time, appended in batches to the
// log of the profile's day. The text, the stamps and the flush points are those the page's log
// writer produced from the same output, so moving the writing here changes no log file.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "logs/outcome.h"
#include "logs/output_strip.h"

namespace ormavel::logs {

inline constexpr auto kLogFlushDelay = std::chrono::milliseconds(3000);
/// Counted as the page counted its text: in UTF-16 code units, not bytes.
inline constexpr std::size_t kLogFlushUnits = 65536;

struct SessionLogHooks {
  /// The wall clock; stamps and days are its local time.
  std::function<std::chrono::system_clock::time_point()> now;
  /// Runs task once after delay on some thread, never inside this call; the function returned
  /// cancels it. A task that runs all the same (it had started) does nothing.
  std::function<std::function<void()>(std::chrono::milliseconds delay, std::function<void()> task)> schedule;
  /// The session's profile name, read at each flush; the empty name is passed on as it is.
  std::function<std::string()> profile_name;
  /// Appends text unchanged to the profile's log of day (YYYY-MM-DD); the message when it failed.
  std::function<Failure(std::string_view profile, std::string_view day, std::string_view text)> append;
  /// The first failed append's message, once per writer. A failed append's text is lost.
  std::function<void(const std::string& message)> failed;
};

/// Threads: write() from one thread at a time (the session's output pump); stop() and the
/// scheduled flush from any thread. The hooks are called on those threads: now on write()'s;
/// now, profile_name, append and failed on whichever flushes. Appends never overlap and come in
/// the order of their text. The writer goes after the last write() has returned; a scheduled
/// flush that runs later finds nothing to do.
class SessionLogWriter {
 public:
  explicit SessionLogWriter(SessionLogHooks hooks);
  /// Flushes what waits.
  ~SessionLogWriter();
  SessionLogWriter(const SessionLogWriter&) = delete;
  SessionLogWriter& operator=(const SessionLogWriter&) = delete;

  /// One batch of the session's output, the very bytes the pump sends. A character cut at the
  /// batch's end waits for the next batch; an escape sequence cut there leaves its tail.
  void write(std::string_view bytes);
  /// Flushes what waits. A character still cut short is dropped.
  void stop();

 private:
  class Buffer;  // shared with the scheduled flush, which may outlive the writer

  void decode(std::string_view bytes);
  void stamp_lines(std::string_view text);

  std::function<std::chrono::system_clock::time_point()> now_;
  std::shared_ptr<Buffer> buffer_;
  OutputStripper stripper_;
  std::string cut_short_;  // the bytes of a character the next batch completes
  bool first_text_ = true;  // a byte order mark is dropped from the start of the output
  bool at_line_start_ = true;
  std::string decoded_, stamped_;
};

}  // namespace ormavel::logs
