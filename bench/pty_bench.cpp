// Output of a direct session (terminal → reader → pump → the window's send_output) beside the rate of
// reading the same stream from a bare pseudo-terminal in the same run, and keystroke-to-echo latency
// through pty_write. Run without arguments; the program also serves as the session's "shell".
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "codec/base64.h"
#include "host/testing/fake_window_host.h"
#include "pty/daemon_link.h"
#include "pty/output_pump.h"
#include "pty/pty_events.h"
#include "pty/pty_io.h"
#include "pty/pty_manager.h"
#include "pty-core/pty_process.h"
#include "pty-core/pty_process_env.h"
#include "pty/pty_spawn.h"

namespace {

using namespace ormavel;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Both sides rely on this total of 268,435,456 bytes: generate stops there, raw_rate reports any
// other count, and native_run accepts a run as exact at this size alone.
constexpr std::size_t kStreamBytes = 256u << 20;
// Tells a spawned copy of this program which part to play. main looks at it before anything else.
constexpr const char* kModeVariable = "PTY_BENCH_MODE";

// ---- the session's side: a generator or an echo, on a raw terminal ----

/// About 1 MiB of terminal text: ASCII words, UTF-8 of two to four bytes, SGR colour changes and
/// line ends. Its size shares no factor with the batch sizes, so every batch lands at a new offset.
const Bytes& pattern() {
  // Built on first use and then shared. The seed is fixed, so the generator process and the
  // measuring process arrive at the same bytes on their own, and the output can be checked without
  // passing the source between them.
  static const Bytes bytes = [] {
    const char* pieces[] = {"ls -la ", "build ", "\xc3\xa9t\xc3\xa9 ", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e ",
                            "\xf0\x9f\x9a\x80 ", "\x1b[1;32m", "\x1b[38;5;208m", "\x1b[0m", "\r\n", "0123456789 "};
    Bytes out;
    std::uint32_t state = 2463534242u;
    while (out.size() < (1u << 20) + 12347) {
      // A xorshift step: the state must never be zero, or it would stay zero and pick the same
      // piece for ever.
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      const std::string_view piece = pieces[state % std::size(pieces)];
      out.insert(out.end(), piece.begin(), piece.end());
    }
    // The last piece may run past the target and is cut here to exactly 1,060,923 bytes, perhaps
    // in the middle of a character. That does no harm, since the stream is compared as bytes and
    // not as text.
    out.resize((1u << 20) + 12347);
    return out;
  }();
  return bytes;
}

void make_raw(int fd) {
  // Raw mode stops the terminal from rewriting the stream. With output processing on, each "\n"
  // would leave as "\r\n", and the comparison with the source would fail at the first line end.
  termios mode{};
  ::tcgetattr(fd, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(fd, TCSANOW, &mode);
}

// A write to a terminal may take just part of the data, so the rest is offered again until nothing
// is left. An error or a write of zero bytes ends it with false.
bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote <= 0) return false;
    data += wrote, size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

int generate(std::size_t total) {
  make_raw(1);
  const Bytes& source = pattern();
  for (std::size_t at = 0; at < total;) {
    const std::size_t offset = at % source.size();
    // The smallest of three limits: 64 KiB, the rest of the pattern, and the rest of the stream.
    // After 16 full writes the offset is 1,048,576 and 12,347 bytes of the pattern remain, so the
    // next write is that short and the one after starts at offset 0 again.
    const std::size_t size = std::min({std::size_t{65536}, source.size() - offset, total - at});
    if (!write_all(1, source.data() + offset, size)) return 1;
    at += size;
  }
  return 0;
}

int echo() {
  // Raw input hands over a single byte without waiting for a line end. It also turns off the
  // terminal's own echo, which would otherwise answer before this program and be timed in its
  // place.
  make_raw(0);
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t got = ::read(0, buffer, sizeof buffer);
    // A closed terminal or a failed write is the normal end of the echo program, so it returns 0.
    if (got <= 0 || !write_all(1, buffer, static_cast<std::size_t>(got))) return 0;
  }
}

// ---- the measuring side ----

std::string self_path() {
  char path[4096];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating zero, so the string is made from the returned length. A failure
  // gives an empty path.
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

/// User and system time of this process so far (every thread, not the generator).
double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
double mib_per_second(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / seconds / (1 << 20); }

/// Reads the generator's stream from a bare terminal as fast as one thread can.
double raw_rate() {
  pty::SpawnOptions options{self_path(), {self_path()}, pty::inherited_environment(), "", 80, 24};
  // The mode goes into the copied environment of the child, so this process's own environment
  // stays as it was.
  pty::set_variable(options.environment, kModeVariable, "generate");
  pty::PtyProcess::SpawnError error{};
  // Started before the spawn, as in native_run, so both rates carry the cost of starting the
  // generator.
  const auto start = Clock::now();
  auto process = pty::PtyProcess::spawn(options, error);
  if (!process) return std::printf("raw spawn failed: %s\n", error.reason.c_str()), 0.0;
  std::vector<std::uint8_t> buffer(1 << 16);
  std::size_t total = 0;
  for (;;) {
    const pty::ReadResult got = process->read(buffer);
    if (got.kind == pty::ReadResult::Kind::data) {
      total += got.size;
    } else if (got.kind == pty::ReadResult::Kind::would_block) {
      // Nothing to read yet: poll sleeps without a time limit until data or a hang-up arrives,
      // which avoids spinning on the descriptor.
      pollfd readable{process->master_fd(), POLLIN, 0};
      ::poll(&readable, 1, -1);
    } else {
      // Any result other than data or would_block ends the stream. The total is compared with
      // kStreamBytes below, so an early end is reported.
      break;
    }
  }
  // Taken before wait(), so reaping the child is not part of the rate.
  const double seconds = seconds_since(start);
  process->wait();
  if (total != kStreamBytes) std::printf("raw stream short: %zu bytes\n", total);
  return mib_per_second(total, seconds);
}

/// A window that checks every batch against the source as it arrives, keeps only figures, and
/// gives the session its credit back at once, as a page that parses instantly would.
class CheckingWindows : public host::testing::FakeWindowHost {
 public:
  void emit_to(std::string_view, std::string_view event, const host::Json&) override {
    // The exit event is the one that matters here; it releases wait_for_end.
    if (event != pty::kExitEvent) return;
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  void send_output(std::string_view label, std::string_view, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    {
      std::lock_guard lock(mutex_);
      const Bytes& source = pattern();
      // Compared a stretch of the repeating source at a time, so checking costs the pump little.
      for (std::size_t done = 0; done < bytes.size() && matches_;) {
        // received_ is the stream position of the batch's first byte, so it may grow only after
        // the check. A batch that crosses the pattern's end is compared in two parts: at position
        // 1,060,900 a batch of 100 bytes gives 23 bytes up to the end and 77 from offset 0.
        const std::size_t offset = (received_ + done) % source.size();
        const std::size_t size = std::min(bytes.size() - done, source.size() - offset);
        // One mismatch stays for the whole run: the loop stops, and later batches are counted but
        // no longer compared.
        matches_ = std::memcmp(bytes.data() + done, source.data() + offset, size) == 0;
        done += size;
      }
      received_ += bytes.size();
      batches_.push_back(bytes.size());
      // Taken on arrival, under the lock, so a latency worked out from it leaves out the time the
      // waiting thread needs to wake up.
      last_event_ = Clock::now();
      changed_.notify_all();
    }
    // Called after the lock is released, so no manager code runs while mutex_ is held.
    pty::grant_output(*manager_, label, id, bytes.size());
  }

  /// The manager whose sessions get their credit back; set before the first spawn.
  void serve(pty::PtyManager& manager) { manager_ = &manager; }

  // The flag makes an exit that came before the call count too. native_run reads the totals right
  // afterwards, so the exit event has to follow the last batch.
  void wait_for_end() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ended_; });
  }
  /// Waits for output beyond `seen` bytes; the time of the event that brought it.
  Clock::time_point wait_beyond(std::size_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return received_ > seen; });
    return last_event_;
  }

  std::size_t received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  bool matches() {
    std::lock_guard lock(mutex_);
    return matches_;
  }
  std::vector<std::size_t> batches() {
    std::lock_guard lock(mutex_);
    return batches_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t received_ = 0;
  bool matches_ = true;
  bool ended_ = false;
  std::vector<std::size_t> batches_;
  Clock::time_point last_event_;
  // Not owned, and used by send_output without a null check.
  pty::PtyManager* manager_ = nullptr;
};

struct NativeRun {
  double rate = 0;
  double events_per_second = 0;
  std::vector<std::size_t> batches;
  bool exact = false;
};

NativeRun native_run() {
  ::setenv(kModeVariable, "generate", 1);
  // Declared outside the block so that it outlives the manager, which delivers output to it.
  CheckingWindows windows;
  NativeRun run;
  {
    pty::DaemonLink link;  // never connected: the session is a direct one
    pty::PtyManager manager;
    windows.serve(manager);
    const auto start = Clock::now();
    // The default request names no program: the session runs SHELL, which main has pointed at this
    // executable, and the mode variable set above makes that copy the generator.
    auto spawned = pty::spawn::pty_spawn(manager, link, windows, "main", pty::SpawnRequest{});
    if (auto* failure = std::get_if<std::string>(&spawned)) return std::printf("spawn failed: %s\n", failure->c_str()), run;
    windows.wait_for_end();
    const double seconds = seconds_since(start);
    run.batches = windows.batches();
    run.rate = mib_per_second(windows.received(), seconds);
    run.events_per_second = static_cast<double>(run.batches.size()) / seconds;
    // Both conditions are needed: a stream cut short would still match the source as far as it
    // went.
    run.exact = windows.matches() && windows.received() == kStreamBytes;
  }
  ::unsetenv(kModeVariable);
  return run;
}

// Takes a copy, so sorting leaves the caller's order alone; the values must not be empty. The
// index is p times the count, rounded down and held to the last element: for 300 values 0.99 gives
// index 297, and 1.0 gives 300, which becomes 299.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

/// Milliseconds from a keystroke's pty_write to the event that carries its echo.
std::vector<double> native_echo_latencies(int keys) {
  ::setenv(kModeVariable, "echo", 1);
  CheckingWindows windows;
  std::vector<double> latencies;
  pty::DaemonLink link;
  pty::PtyManager manager;
  windows.serve(manager);
  auto spawned = pty::spawn::pty_spawn(manager, link, windows, "main", pty::SpawnRequest{});
  ::unsetenv(kModeVariable);
  // If the spawn failed, the variant holds the error text and std::get throws.
  const std::uint32_t id = std::get<pty::SpawnResult>(spawned).id;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the echo program sets its terminal raw
  for (int i = 0; i < keys; ++i) {
    // Read before the write, so an echo that arrives before wait_beyond is called still counts as
    // new and is not missed.
    const std::size_t seen = windows.received();
    const auto start = Clock::now();
    // The key typed is the pattern's byte at the current stream position, so its echo passes the
    // comparison in send_output: with 7 bytes seen, byte 7 is sent and expected back. A true
    // result from pty_write ends the series with the latencies gathered so far.
    if (pty::io::pty_write(manager, id, codec::base64_encode(std::span(pattern().data() + seen % pattern().size(), 1)))) break;
    latencies.push_back(std::chrono::duration<double, std::milli>(windows.wait_beyond(seen) - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return latencies;
}

/// The same keystrokes into the same echo program on a bare terminal.
std::vector<double> raw_echo_latencies(int keys) {
  pty::SpawnOptions options{self_path(), {self_path()}, pty::inherited_environment(), "", 80, 24};
  pty::set_variable(options.environment, kModeVariable, "echo");
  pty::PtyProcess::SpawnError error{};
  auto process = pty::PtyProcess::spawn(options, error);
  std::vector<double> latencies;
  if (!process) return latencies;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::uint8_t buffer[64];
  for (int i = 0; i < keys; ++i) {
    const auto start = Clock::now();
    if (process->write_some(std::span(pattern().data(), 1)) != 1) break;
    for (;;) {
      pollfd readable{process->master_fd(), POLLIN, 0};
      ::poll(&readable, 1, -1);
      // A wake-up that brings no data goes back to poll; the clock keeps running until the echo
      // itself is read.
      if (process->read(buffer).kind == pty::ReadResult::Kind::data) break;
    }
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return latencies;
}

}  // namespace

int main() {
  // The sessions and the bare runs start this same executable, so the child's role has to be
  // settled first; otherwise each child would begin the whole benchmark again. Any mode other than
  // "echo" generates the stream.
  if (const char* mode = std::getenv(kModeVariable)) {
    return std::string_view(mode) == "echo" ? echo() : generate(kStreamBytes);
  }
  ::setenv("SHELL", self_path().c_str(), 1);

  constexpr int rounds = 5;
  std::printf("output of %zu MiB of mixed ASCII, UTF-8 and SGR text, %d rounds of each, interleaved\n",
              kStreamBytes >> 20, rounds);
  double best_raw = 0;
  NativeRun best;
  bool all_exact = true;
  std::vector<double> ratios;
  double raw_cpu = 0, native_cpu = 0;
  for (int round = 0; round < rounds; ++round) {
    const double before_raw = cpu_seconds();
    const double raw = raw_rate();
    // One reading serves twice, as the end of the bare run and the start of the session run.
    const double before_native = cpu_seconds();
    NativeRun run = native_run();
    raw_cpu += before_native - before_raw;
    native_cpu += cpu_seconds() - before_native;
    std::printf("  round %d: bare %.1f MiB/s, session %.1f MiB/s\n", round + 1, raw, run.rate);
    // Each ratio compares two runs made back to back, so a slow spell of the machine tends to hit
    // both. The median of these is printed beside the ratio of the best rates, which may come from
    // different rounds.
    ratios.push_back(run.rate / raw);
    best_raw = std::max(best_raw, raw);
    all_exact = all_exact && run.exact;
    // The batch and event figures printed later belong to the fastest session round alone. run is
    // moved from here, so it must not be used after this.
    if (run.rate > best.rate) best = std::move(run);
  }
  std::vector<double> sizes(best.batches.begin(), best.batches.end());
  double mean = 0;
  for (double size : sizes) mean += size / static_cast<double>(sizes.size());
  std::printf("  best bare pseudo-terminal read: %8.1f MiB/s\n", best_raw);
  std::printf("  best direct session events:     %8.1f MiB/s  (%.1f %% of the best bare; median of the rounds' ratios %.1f %%)\n",
              best.rate, 100 * best.rate / best_raw, 100 * percentile(ratios, 0.5));
  std::printf("  events/s %.0f; batch bytes min %.0f, p50 %.0f, mean %.0f, max %.0f (limit %zu + one read)\n",
              best.events_per_second, percentile(sizes, 0), percentile(sizes, 0.5), mean, percentile(sizes, 1.0),
              pty::kBatchBytes);
  std::printf("  batches sent equal the source byte for byte: %s\n", all_exact ? "yes" : "NO");
  // Five rounds of 256 MiB make 1.25 GiB, by which the summed CPU seconds are divided.
  const double gib = static_cast<double>(rounds) * static_cast<double>(kStreamBytes) / (1u << 30);
  std::printf("  CPU of this process per GiB: bare %.2f s, session %.2f s (reader, pump, and the check of every event)\n",
              raw_cpu / gib, native_cpu / gib);

  constexpr int keys = 300;
  const auto native = native_echo_latencies(keys);
  const auto raw = raw_echo_latencies(keys);
  const double native_p50 = percentile(native, 0.5);
  // Printed as a share of the median latency, this shows how much of the wait for an echo could be
  // due to batching.
  const double quiet_ms = std::chrono::duration<double, std::milli>(pty::kBatchQuiet).count();
  std::printf("keystroke to echo, %d keys, 10 ms apart, into a raw-mode echo program\n", keys);
  std::printf("  pty_write -> send_output:   p50 %.2f ms, p99 %.2f ms\n", native_p50, percentile(native, 0.99));
  std::printf("  bare terminal write -> read: p50 %.3f ms, p99 %.3f ms\n", percentile(raw, 0.5), percentile(raw, 0.99));
  std::printf("  batching window (%.0f ms of quiet): %.0f %% of the p50\n", quiet_ms, 100 * quiet_ms / native_p50);

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so dividing by 1024 yields MiB. The generator and echo children
  // are not in this figure.
  std::printf("peak RSS of the whole run: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  // The exit code reflects whether every round's stream was exact; no speed makes the run fail.
  return all_exact ? 0 : 1;
}
