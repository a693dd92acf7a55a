/*
 * Runs real programs on real pseudo-terminals and judges them by what they print and how they end.
 * The helpers start a program with a small fixed environment, then poll the master side and gather
 * output until a condition holds or the output ends. The tests compare that text, and often the
 * wait status, with what the child should have seen. Several read Linux's /proc to look at the
 * child from inside.
 */
#include "pty-core/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>

#include <gtest/gtest.h>

#include "base/open_file_limit.h"
#include "base/testing/eventually.h"

namespace ormavel::pty {
namespace {

using namespace std::chrono_literals;

// Throws on failure because gtest's ASSERT macros return without a value and so cannot be used in
// a function that returns one.
PtyProcess start(std::vector<std::string> argv, std::uint16_t cols = 80, std::uint16_t rows = 24,
                 std::string folder = {}) {
  SpawnOptions options{argv[0], argv, {"PATH=/usr/bin:/bin", "TERM=dumb", "PS1=$ "}, std::move(folder), cols, rows};
  PtyProcess::SpawnError error{};
  auto process = PtyProcess::spawn(options, error);
  if (!process) throw std::runtime_error("spawn failed: " + error.reason);
  return std::move(*process);
}

// Collects output until `done` holds for it, the output ends, or the program seems hung.
std::string read_until(const PtyProcess& process, const std::function<bool(const std::string&)>& done) {
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + base::testing::kHungAfter;
  std::uint8_t buffer[4096];
  // The condition is tested before each read, so a call stops at the first match and leaves later
  // output in the terminal for the next call.
  while (!done(output) && std::chrono::steady_clock::now() < deadline) {
    // The 100 ms limit lets the loop look at the deadline again even when the program stays
    // silent. The read that follows may then report would_block, which simply goes round again.
    pollfd readable{process.master_fd(), POLLIN, 0};
    ::poll(&readable, 1, 100);
    const ReadResult got = process.read(buffer);
    if (got.kind == ReadResult::Kind::data) output.append(reinterpret_cast<char*>(buffer), got.size);
    if (got.kind == ReadResult::Kind::end || got.kind == ReadResult::Kind::error) break;
  }
  return output;
}

// The condition is never true, so only the end, an error or the deadline stops the reading.
std::string read_to_end(const PtyProcess& process) {
  return read_until(process, [](const std::string&) { return false; });
}

std::function<bool(const std::string&)> contains(std::string text) {
  return [text = std::move(text)](const std::string& output) { return output.find(text) != std::string::npos; };
}

int write_text(const PtyProcess& process, std::string_view text) {
  return process.write_all({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(PtyProcess, AShellEchoesWhatItIsSentAndSeesEveryResize) {
  auto shell = start({"/bin/sh"}, 123, 45);
  // The terminal echoes the typed line, quotes included. Only the shell's own output joins the
  // halves to "markone", so the wait cannot end on the echo.
  ASSERT_EQ(write_text(shell, "stty size; echo mark''one\n"), 0);
  // stty prints rows before columns: 123 columns by 45 rows reads "45 123".
  EXPECT_NE(read_until(shell, contains("markone")).find("45 123"), std::string::npos);

  ASSERT_EQ(shell.resize(100, 30), 0);
  ASSERT_EQ(write_text(shell, "stty size; echo mark''two\n"), 0);
  EXPECT_NE(read_until(shell, contains("marktwo")).find("30 100"), std::string::npos);

  ASSERT_EQ(write_text(shell, "exit 7\n"), 0);
  read_to_end(shell);
  const int status = shell.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

TEST(PtyProcess, TheOutputEndsWhenTheProgramEndsAndNothingIsLost) {
  // The lines come to 18890 bytes with their "\r\n" endings, so at least five reads of the
  // 4096-byte buffer are needed.
  auto program = start({"/bin/sh", "-c", "i=0; while [ $i -lt 2000 ]; do echo line$i; i=$((i+1)); done"});
  const std::string output = read_to_end(program);
  EXPECT_NE(output.find("line0\r\n"), std::string::npos);
  EXPECT_NE(output.find("line1999\r\n"), std::string::npos);
  std::uint8_t byte;
  // The end is lasting: a further read reports it again.
  EXPECT_EQ(program.read({&byte, 1}).kind, ReadResult::Kind::end);
  EXPECT_TRUE(WIFEXITED(program.wait()));
}

TEST(PtyProcess, TheChildHasOnlyItsTerminalItsOwnSessionAndCleanSignals) {
  // Descriptors a careless parent would leak: one without close-on-exec at a high number.
  const int leak = ::open("/dev/null", O_RDONLY);
  // dup2 leaves close-on-exec off on the new descriptor, so 100 would reach the child unless spawn
  // keeps it out.
  ASSERT_EQ(::dup2(leak, 100), 100);
  ::signal(SIGPIPE, SIG_IGN);
  // Ignored signals and the blocked mask both survive exec, so the child shows zeros below only if
  // spawn resets them.
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

  auto listing = start({"/bin/ls", "-1", "/proc/self/fd"});
  EXPECT_EQ(read_to_end(listing), "0\r\n1\r\n2\r\n3\r\n");  // 3 is ls's own handle on the folder

  auto status = start({"/bin/grep", "-E", "^Sig(Blk|Ign)", "/proc/self/status"});
  EXPECT_EQ(read_to_end(status), "SigBlk:\t0000000000000000\r\nSigIgn:\t0000000000000000\r\n");

  // Field 6 of stat is the session id, which equals the shell's pid only when it leads its own
  // session. Opening /dev/tty works only with a controlling terminal.
  auto shell = start({"/bin/sh", "-c", "echo sid=$(cut -d' ' -f6 /proc/$$/stat); echo through-tty > /dev/tty"});
  const std::string output = read_to_end(shell);
  EXPECT_NE(output.find("sid=" + std::to_string(shell.pid())), std::string::npos) << output;
  EXPECT_NE(output.find("through-tty"), std::string::npos) << output;

  ::pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  ::close(100);
  ::close(leak);
}

TEST(PtyProcess, TheChildGetsTheOpenFileLimitTheProgramStartedWithNotTheRaisedOne) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max <= 512) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  // A known soft limit below the hard one gives the raise something to change and the child a
  // value that can be told apart.
  limit.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  base::raise_open_file_limit();
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_EQ(limit.rlim_cur, limit.rlim_max);

  auto shell = start({"/bin/sh", "-c", "echo soft=$(ulimit -n)."});
  // The closing dot keeps a longer number such as 5120 from matching.
  EXPECT_NE(read_to_end(shell).find("soft=512."), std::string::npos);
}

TEST(PtyProcess, SaysWhichStepFailed) {
  PtyProcess::SpawnError error{};
  SpawnOptions missing{"/nonexistent/program", {"x"}, {}, {}, 80, 24};
  EXPECT_FALSE(PtyProcess::spawn(missing, error));
  EXPECT_EQ(error.failure, PtyProcess::Failure::start_program);
  EXPECT_EQ(error.reason, std::strerror(ENOENT));

  // A working folder that cannot be entered counts as a failure to start the program, not to open
  // the terminal.
  SpawnOptions no_folder{"/bin/true", {"true"}, {}, "/nonexistent/folder", 80, 24};
  EXPECT_FALSE(PtyProcess::spawn(no_folder, error));
  EXPECT_EQ(error.failure, PtyProcess::Failure::start_program);

  // The lookup must use the PATH given to the child and go past its first, missing folder. The
  // output also proves the working folder.
  SpawnOptions by_name{"pwd", {"pwd"}, {"PATH=/nonexistent:/bin"}, "/usr", 80, 24};
  auto found = PtyProcess::spawn(by_name, error);
  ASSERT_TRUE(found) << error.reason;
  EXPECT_EQ(read_to_end(*found), "/usr\r\n");
}

TEST(PtyProcess, EndingAProgramReapsIt) {
  pid_t stubborn_pid;
  {
    auto stubborn = start({"/bin/sh", "-c", "trap '' HUP; echo ready; while :; do sleep 1; done"});
    // Waiting for "ready" makes sure the trap is set; an earlier hang-up would end the shell with
    // SIGHUP instead of SIGKILL.
    read_until(stubborn, contains("ready"));
    stubborn_pid = stubborn.pid();
    const int status = stubborn.terminate();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  pid_t dropped_pid;
  {
    // No terminate or wait here: leaving the scope has to end and reap the child.
    auto dropped = start({"/bin/sleep", "100"});
    dropped_pid = dropped.pid();
  }
  for (pid_t pid : {stubborn_pid, dropped_pid}) {
    EXPECT_EQ(::kill(pid, 0), -1);  // gone, not a zombie: a zombie still accepts signal 0
    EXPECT_EQ(errno, ESRCH);
  }
}

}  // namespace
}  // namespace ormavel::pty
