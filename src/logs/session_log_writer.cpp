#include "logs/session_log_writer.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "logs/utf8.h"

namespace ormavel::logs {
namespace {

std::tm local_time(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

/// [HH:MM:SS] and a blank.
std::string time_stamp(std::chrono::system_clock::time_point at) {
  const std::tm t = local_time(at);
  char text[32];
  std::snprintf(text, sizeof text, "[%02d:%02d:%02d] ", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

/// YYYY-MM-DD, which names the day's log file.
std::string log_day(std::chrono::system_clock::time_point at) {
  const std::tm t = local_time(at);
  char text[32];
  std::snprintf(text, sizeof text, "%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return text;
}

/// The length of well-formed UTF-8 text in UTF-16 code units: one per character, two from U+10000.
std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    units += static_cast<std::size_t>((b & 0xC0) != 0x80) + static_cast<std::size_t>(b >= 0xF0);
  }
  return units;
}

}  // namespace

/// The stamped text waiting to be appended, its timer and the appending.
class SessionLogWriter::Buffer : public std::enable_shared_from_this<Buffer> {
 public:
  explicit Buffer(SessionLogHooks hooks) : hooks_(std::move(hooks)) {}

  void add(std::string_view text) {
    std::unique_lock lock(mutex_);
    text_.append(text);
    units_ += utf16_units(text);
    if (units_ >= kLogFlushUnits) return flush(std::move(lock));
    if (timer_set_) return;
    timer_set_ = true;
    const std::uint64_t timer = ++last_timer_;
    cancel_timer_ = hooks_.schedule(kLogFlushDelay, [weak = weak_from_this(), timer] {
      if (auto self = weak.lock()) self->timer_ended(timer);
    });
  }

  void flush_now() { flush(std::unique_lock(mutex_)); }

 private:
  void timer_ended(std::uint64_t timer) {
    std::unique_lock lock(mutex_);
    // A timer that a flush cancelled may run all the same: only the one set last flushes.
    if (!timer_set_ || timer != last_timer_) return;
    cancel_timer_ = nullptr;
    flush(std::move(lock));
  }

  void flush(std::unique_lock<std::mutex> lock) {
    if (timer_set_) {
      timer_set_ = false;
      if (cancel_timer_) std::exchange(cancel_timer_, nullptr)();
    }
    const std::string text = std::exchange(text_, {});
    units_ = 0;
    // Taken before the buffer is let go, so appends come in the order in which they took their text.
    const std::lock_guard in_order(append_mutex_);
    lock.unlock();
    if (text.empty()) return;
    const std::string profile = hooks_.profile_name();
    const Failure failure = hooks_.append(profile, log_day(hooks_.now()), text);
    if (failure && !failure_told_) {
      failure_told_ = true;
      hooks_.failed(*failure);
    }
  }

  const SessionLogHooks hooks_;
  std::mutex mutex_;  // guards the text, its length and the timer
  std::string text_;
  std::size_t units_ = 0;
  bool timer_set_ = false;
  std::uint64_t last_timer_ = 0;
  std::function<void()> cancel_timer_;
  std::mutex append_mutex_;  // guards failure_told_ too
  bool failure_told_ = false;
};

SessionLogWriter::SessionLogWriter(SessionLogHooks hooks)
    : now_(hooks.now), buffer_(std::make_shared<Buffer>(std::move(hooks))) {}

SessionLogWriter::~SessionLogWriter() { stop(); }

void SessionLogWriter::write(std::string_view bytes) {
  decode(bytes);
  const std::string_view text = stripper_.strip(decoded_);
  if (text.empty()) return;
  stamp_lines(text);
  buffer_->add(stamped_);
}

void SessionLogWriter::stop() { buffer_->flush_now(); }

void SessionLogWriter::decode(std::string_view bytes) {
  std::string joined;
  if (!cut_short_.empty()) {
    joined = cut_short_ + std::string(bytes);
    bytes = joined;
  }
  const std::size_t tail = utf8::incomplete_tail(bytes);
  decoded_.clear();
  utf8::append_lossy(bytes.substr(0, bytes.size() - tail), decoded_);
  cut_short_.assign(bytes.substr(bytes.size() - tail));
  if (first_text_ && !decoded_.empty()) {
    first_text_ = false;
    if (decoded_.starts_with("\xEF\xBB\xBF")) decoded_.erase(0, 3);
  }
}

void SessionLogWriter::stamp_lines(std::string_view text) {
  stamped_.clear();
  std::string stamp;  // one clock reading for the batch, taken when a line first needs it
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    std::size_t run_end = feed == std::string_view::npos ? text.size() : feed;
    if (run_end > start && feed != std::string_view::npos && text[run_end - 1] == '\r') --run_end;  // CR LF ends a line too
    if (run_end > start) {
      if (at_line_start_) {
        if (stamp.empty()) stamp = time_stamp(now_());
        stamped_ += stamp;
      }
      stamped_.append(text, start, run_end - start);
      at_line_start_ = false;
    }
    if (feed == std::string_view::npos) break;
    stamped_ += '\n';
    at_line_start_ = true;
    start = feed + 1;
  }
}

}  // namespace ormavel::logs
