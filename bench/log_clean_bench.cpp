// Cleaning a terminal log for export, beside Debian's ansi2txt (colorized-logs) on the same
// recorded output in the same run: throughput, and peak memory as the log grows.
//
// The fixture is real programs' output recorded under script(1): ls -lR of /usr in colour, a
// colourised g++ run, top drawing its full screen, and wget's progress bar (recorded against a
// local server into src/logs/testdata), repeated to 100 MB. Every contender runs as its own
// process reading the file, so its peak resident size is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logs/file_io.h"
#include "logs/log_clean.h"
#include "logs/log_export.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMB = 1'000'000;
constexpr std::size_t kFixtureBytes = 100 * kMB;

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

/// Runs argv with stdin from input and stdout to /dev/null; wall time and the child's peak RSS.
Run run_process(const std::vector<std::string>& argv, const fs::path& input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0].c_str());
    std::exit(1);
  }
  return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss};
}

/// Best time and highest peak of a few runs of each contender, interleaved.
std::vector<Run> best_of(const std::vector<std::vector<std::string>>& contenders, const fs::path& input, int rounds) {
  std::vector<Run> best(contenders.size(), Run{1e9, 0});
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      const Run run = run_process(contenders[i], input);
      best[i].seconds = std::min(best[i].seconds, run.seconds);
      best[i].peak_kib = std::max(best[i].peak_kib, run.peak_kib);
    }
  }
  return best;
}

/// A program's output through a pseudo-terminal, as the pane would have received it.
fs::path record(const fs::path& dir, const std::string& name, const std::string& command) {
  const fs::path out = dir / (name + ".typescript");
  const std::string line = "TERM=xterm-256color script -q -E never -c '" + command + "' " + out.string() +
                           " </dev/null >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0 && !fs::exists(out)) {
    std::fprintf(stderr, "could not record %s\n", name.c_str());
    std::exit(1);
  }
  return out;
}

/// Copies the pieces in turn, again and again, until the file holds size bytes. Nothing large
/// is held here: every contender is forked from this process and would inherit its size.
void write_cycled(const fs::path& path, const std::vector<fs::path>& pieces, std::size_t size) {
  std::ofstream file(path, std::ios::binary);
  std::vector<char> buffer(64 * 1024);
  for (std::size_t written = 0; written < size;) {
    for (const fs::path& piece : pieces) {
      std::ifstream in(piece, std::ios::binary);
      while (written < size && in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())).gcount() > 0) {
        const std::size_t n = std::min(static_cast<std::size_t>(in.gcount()), size - written);
        file.write(buffer.data(), static_cast<std::streamsize>(n));
        written += n;
      }
    }
  }
}

/// Child mode: cleans the file on stdin as the export does, piece by piece, to stdout.
int clean_stdin() {
  ormavel::logs::DayCleaner cleaner;
  std::string pending;
  std::string buffer(64 * 1024, '\0');
  for (ssize_t n; (n = ::read(0, buffer.data(), buffer.size())) > 0;) {
    cleaner.add(std::string_view(buffer.data(), static_cast<std::size_t>(n)), pending);
    if (pending.size() >= 64 * 1024) {
      if (ormavel::logs::write_all(1, pending)) return 1;
      pending.clear();
    }
  }
  cleaner.finish(pending);
  return ormavel::logs::write_all(1, pending) ? 1 : 0;
}

/// Child mode: the whole termlog_export_file path, with the file on stdin as the only day.
int export_stdin(const fs::path& work) {
  const fs::path logs = work / "export-logs";
  const fs::path downloads = work / "export-downloads";
  fs::remove_all(logs);
  fs::remove_all(downloads);
  fs::create_directories(logs / "bench");
  fs::create_directories(downloads);
  // The day file is the fixture on stdin, reopened through /proc.
  fs::create_symlink("/proc/self/fd/0", logs / "bench" / "2026-03-07.log");
  auto written = ormavel::logs::export_file(logs, "bench", downloads);
  if (!written.ok()) std::fprintf(stderr, "%s\n", written.error().c_str());
  return written.ok() ? 0 : 1;
}

void print_row(const char* name, std::size_t bytes, const Run& run) {
  std::printf("  %-34s %8.0f MB/s %9.1f MiB\n", name, static_cast<double>(bytes) / 1e6 / run.seconds,
              static_cast<double>(run.peak_kib) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--clean") return clean_stdin();
  if (argc == 3 && std::string(argv[1]) == "--export") return export_stdin(argv[2]);

  const fs::path work = fs::temp_directory_path() / ("ormavel-log-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string self = fs::canonical("/proc/self/exe");

  std::ofstream(work / "broken.cpp") << "#include <vector>\n#include <string>\nint main() {\n"
                                        "  std::vector<int> v; v.push_back(\"x\");\n"
                                        "  std::string s = 3.5; int unused = 1;\n  return undefined_name;\n}\n";
  const std::vector<fs::path> pieces = {
      record(work, "ls", "ls -lR --color=always /usr"),
      record(work, "gcc", "g++ -Wall -fdiagnostics-color=always -c " + (work / "broken.cpp").string() + " -o /dev/null"),
      record(work, "top", "stty cols 120 rows 40; top -n 25 -d 0.05"),
      fs::path(ORMAVEL_LOGS_TESTDATA) / "wget-progress.typescript",
  };
  std::printf("fixture: recorded ls -lR /usr %.1f MB, g++ %.1f KB, top %.1f KB, wget %.1f KB, repeated to %zu MB\n",
              static_cast<double>(fs::file_size(pieces[0])) / 1e6, static_cast<double>(fs::file_size(pieces[1])) / 1e3,
              static_cast<double>(fs::file_size(pieces[2])) / 1e3, static_cast<double>(fs::file_size(pieces[3])) / 1e3,
              kFixtureBytes / kMB);

  const std::vector<std::vector<std::string>> contenders = {
      {"ansi2txt"}, {self, "--clean"}, {self, "--export", work.string()}};
  const char* names[] = {"ansi2txt", "ormavel clean (stream to null)", "ormavel termlog export to a file"};
  const Run idle = run_process({"true"}, "/dev/null");

  std::printf("\nthroughput and peak resident size on %zu MB (best of 3 runs; a process doing nothing: %.1f MiB):\n",
              kFixtureBytes / kMB, static_cast<double>(idle.peak_kib) / 1024.0);
  write_cycled(work / "fixture", pieces, kFixtureBytes);
  const auto full = best_of(contenders, work / "fixture", 3);
  for (std::size_t i = 0; i < contenders.size(); ++i) print_row(names[i], kFixtureBytes, full[i]);

  std::printf("\npeak resident size as the log grows (MiB):\n  %-10s %10s %10s %10s\n", "size", "ansi2txt",
              "clean", "export");
  for (const std::size_t mb : {10, 25, 50, 100}) {
    write_cycled(work / "part", pieces, mb * kMB);
    const auto runs = best_of(contenders, work / "part", 1);
    std::printf("  %4zu MB    %10.1f %10.1f %10.1f\n", mb, runs[0].peak_kib / 1024.0, runs[1].peak_kib / 1024.0,
                runs[2].peak_kib / 1024.0);
  }

  // No line repeats: the memory of lines already written is the part that could grow.
  const fs::path distinct =
      record(work, "od", "head -c 24000000 /dev/urandom | od -A d -t x1z -v | head -c " + std::to_string(kFixtureBytes));
  const std::size_t distinct_bytes = fs::file_size(distinct);
  std::printf("\nall lines distinct (od -A d -t x1z of random bytes, %.0f MB):\n", static_cast<double>(distinct_bytes) / 1e6);
  const auto unique = best_of(contenders, distinct, 3);
  for (std::size_t i = 0; i < contenders.size(); ++i) print_row(names[i], distinct_bytes, unique[i]);

  fs::remove_all(work);
  return 0;
}
