// Cleaning a terminal log for export, beside Debian's ansi2txt (colorized-logs) on the same
// recorded output in the same run: throughput, and peak memory as the log grows.
//
// The fixture is real programs' output recorded under script(1): ls -lR of /usr in colour, a
// colourised g++ run, top drawing its full screen, and wget's progress bar (recorded against a
// local server into src/logs/testdata), repeated to 100 MB with a running line number put before
// every line. So no line repeats (ansi2txt keeps repeats, the cleaner drops them: unequal work
// otherwise) and no line is shorter than the cleaner's minimum. Every contender runs as its own
// process reading the file, so its peak resident size is its own; one more run of each to files
// checks that both printed the same visible text.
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
/// Status lines, spinners and frames the cleaner drops by design; more would mean it drops text.
constexpr double kDroppedShareLimit = 1.0;

struct Run {
  double seconds = 0;
  long peak_kib = 0;
};

/// Runs argv with stdin from input and stdout to output; wall time and the child's peak RSS.
Run run_process(const std::vector<std::string>& argv, const fs::path& input, const fs::path& output = "/dev/null") {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

/// Copies the pieces in turn, again and again, until the file holds about size bytes (whole lines),
/// each line led by its number: "0000000001 ". Nothing large is held here: every contender is
/// forked from this process and would inherit its size.
void write_numbered(const fs::path& path, const std::vector<fs::path>& pieces, std::size_t size) {
  std::ofstream file(path, std::ios::binary);
  std::size_t written = 0;
  std::uint64_t number = 0;
  char lead[16];
  while (written < size) {
    for (const fs::path& piece : pieces) {
      std::ifstream in(piece, std::ios::binary);
      for (std::string line; written < size && std::getline(in, line);) {
        std::snprintf(lead, sizeof lead, "%010llu ", static_cast<unsigned long long>(++number));
        file << lead << line << '\n';
        written += 11 + line.size() + 1;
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

/// ansi2txt's line as a terminal would show it: ansi2txt keeps control characters (CR, BEL...)
/// and trailing blanks, which the cleaner removes.
std::string visible(std::string_view line) {
  std::string text;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
      ++i;  // a C1 control
    } else if ((byte >= 0x20 && byte != 0x7F) || byte == '\t') {
      text.push_back(line[i]);
    }
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

/// The number the fixture put before the line (from 1), or 0 when none stands first.
std::uint64_t line_number(std::string_view line) {
  if (line.size() < 10 || (line.size() > 10 && line[10] != ' ')) return 0;
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    number = number * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  return number;
}

/// ansi2txt removes ESC ( but leaves the B of ESC ( B (the ASCII set, which top sends at every
/// colour change): the lines are the same but for such B's in ansi2txt's, and the blanks between
/// trailing B's.
bool same_but_charset_remnants(std::string_view ours, std::string_view theirs) {
  std::size_t at = 0;
  for (const char c : theirs) {
    if (at < ours.size() && ours[at] == c) ++at;
    else if (c != 'B' && !(at == ours.size() && (c == ' ' || c == '\t'))) return false;  // or a blank the B's kept from the trim
  }
  return at == ours.size();
}

/// Both outputs line by line, matched by the fixture's line numbers.
struct Comparison {
  std::size_t theirs = 0, ours = 0, same = 0, remnants = 0, differ = 0, dropped = 0, unknown = 0;
  std::vector<std::string> dropped_examples, differ_examples;
};

Comparison compare_outputs(const fs::path& ansi2txt_output, const fs::path& cleaner_output) {
  Comparison c;
  std::ifstream theirs(ansi2txt_output, std::ios::binary), ours(cleaner_output, std::ios::binary);
  std::string our_line;
  std::uint64_t our_number = 0;
  const auto next_ours = [&] {
    our_number = 0;
    while (our_number == 0 && std::getline(ours, our_line)) {
      ++c.ours;
      our_number = line_number(our_line);
      c.unknown += our_number == 0;  // a line of ours that is no fixture line
    }
  };
  const auto example = [](std::vector<std::string>& examples, std::string_view line) {
    if (examples.size() < 4) examples.emplace_back(line.substr(0, 110));
  };
  next_ours();
  for (std::string line; std::getline(theirs, line);) {
    ++c.theirs;
    const std::string text = visible(line);
    if (our_number == 0 || line_number(text) != our_number) {
      ++c.dropped;
      example(c.dropped_examples, text);
      continue;
    }
    if (our_line == text) {
      ++c.same;
    } else if (same_but_charset_remnants(our_line, text)) {
      ++c.remnants;
    } else {
      ++c.differ;
      example(c.differ_examples, text);
      example(c.differ_examples, our_line);
    }
    next_ours();
  }
  while (our_number != 0) ++c.unknown, next_ours();
  return c;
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

  write_numbered(work / "fixture", pieces, kFixtureBytes);
  const std::size_t fixture_bytes = fs::file_size(work / "fixture");
  std::printf("\nthroughput and peak resident size on %.0f MB (best of 3 runs; a process doing nothing: %.1f MiB):\n",
              static_cast<double>(fixture_bytes) / 1e6, static_cast<double>(idle.peak_kib) / 1024.0);
  const auto full = best_of(contenders, work / "fixture", 3);
  for (std::size_t i = 0; i < contenders.size(); ++i) print_row(names[i], fixture_bytes, full[i]);

  // The same work: every fixture line printed by ansi2txt is printed by the cleaner with the same
  // visible text, but for the lines the cleaner drops by design (status lines, spinners, frames).
  run_process(contenders[0], work / "fixture", work / "ansi2txt.out");
  run_process(contenders[1], work / "fixture", work / "clean.out");
  const Comparison c = compare_outputs(work / "ansi2txt.out", work / "clean.out");
  const double dropped_share = 100.0 * static_cast<double>(c.dropped) / static_cast<double>(std::max<std::size_t>(c.theirs, 1));
  std::printf("\noutputs compared line by line by their numbers (controls and trailing blanks of ansi2txt's lines removed):\n"
              "  ansi2txt %zu lines %.1f MB, cleaner %zu lines %.1f MB\n"
              "  same text %zu, same but ansi2txt's B of ESC ( B %zu, different text %zu,\n"
              "  only in ansi2txt (dropped by the cleaner) %zu (%.3f %%), only in the cleaner %zu\n",
              c.theirs, static_cast<double>(fs::file_size(work / "ansi2txt.out")) / 1e6, c.ours,
              static_cast<double>(fs::file_size(work / "clean.out")) / 1e6, c.same, c.remnants, c.differ, c.dropped,
              dropped_share, c.unknown);
  for (const std::string& line : c.dropped_examples) std::printf("    dropped: %s\n", line.c_str());
  for (const std::string& line : c.differ_examples) std::printf("    differ:  %s\n", line.c_str());
  const bool same_work = c.unknown == 0 && c.differ == 0 && dropped_share <= kDroppedShareLimit;
  std::printf("  same work: %s (every cleaner line is an ansi2txt line, at most %.1f %% dropped)\n", same_work ? "yes" : "NO",
              kDroppedShareLimit);

  std::printf("\npeak resident size as the log grows (MiB):\n  %-10s %10s %10s %10s\n", "size", "ansi2txt",
              "clean", "export");
  for (const std::size_t mb : {10, 25, 50, 100}) {
    write_numbered(work / "part", pieces, mb * kMB);
    const auto runs = best_of(contenders, work / "part", 1);
    std::printf("  %4zu MB    %10.1f %10.1f %10.1f\n", mb, runs[0].peak_kib / 1024.0, runs[1].peak_kib / 1024.0,
                runs[2].peak_kib / 1024.0);
  }

  fs::remove_all(work);
  return same_work ? 0 : 1;
}
