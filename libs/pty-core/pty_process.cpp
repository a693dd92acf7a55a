/*
 * Starts a program on a new pseudo-terminal and owns the master side and the child until it has
 * been waited for. spawn prepares everything before the fork; the child takes the terminal and
 * calls exec, while the parent waits on a close-on-exec pipe for an errno or its end. Afterwards
 * reads and writes go through the non-blocking master. The wait status is stored once, and signal,
 * the wait functions and the destructor consult it before touching the process id.
 */
#include "pty-core/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "pty-core/child_start.h"

namespace ormavel::pty {
namespace {

// Keeps a descriptor clear of 0, 1 and 2, which the child overwrites with its terminal.
OwnedFd above_standard_streams(OwnedFd fd) {
  // The copy gets the lowest free number from 3 up and keeps close-on-exec.
  if (!fd || fd.get() > 2) return fd;
  return OwnedFd(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path: as given when it names a path, else the first match in the child's PATH.
std::string resolve_program(const SpawnOptions& options) {
  if (options.program.find('/') != std::string::npos) return options.program;
  std::string search = "/usr/local/bin:/usr/bin:/bin";
  for (const auto& entry : options.environment) {
    // The loop does not stop at a match, so the last PATH entry wins.
    if (entry.rfind("PATH=", 0) == 0) search = entry.substr(5);
  }
  for (std::size_t start = 0; start <= search.size();) {
    // Without another colon, find gives npos and the minimum makes the folder run to the end. An
    // empty part means the current folder: "/bin:" is searched as "/bin", then ".".
    const std::size_t end = std::min(search.find(':', start), search.size());
    const std::string folder = end == start ? "." : search.substr(start, end - start);
    if (const std::string candidate = folder + "/" + options.program; is_executable_file(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  // The pointers borrow the strings' storage, so texts must outlive them and stay unchanged until
  // exec.
  for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void close_from(unsigned first, unsigned last, unsigned fallback_limit) {
  if (first > last) return;
  // If the system call fails, descriptors are closed one by one; the limit ends that walk when
  // last is ~0U.
  if (::syscall(SYS_close_range, first, last, 0) == 0) return;
  for (unsigned fd = first; fd <= last && fd < fallback_limit; ++fd) ::close(static_cast<int>(fd));
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void become_program(int slave, int report, const char* path, char* const* argv, char* const* envp,
                                 const char* folder, unsigned fd_limit) {
  child_start::reset_for_exec();
  // setsid comes first because only a session leader can take a controlling terminal. dup2 clears
  // close-on-exec on the copies, so 0, 1 and 2 survive exec.
  if (::setsid() < 0 || ::ioctl(slave, TIOCSCTTY, 0) < 0 || ::dup2(slave, 0) < 0 || ::dup2(slave, 1) < 0 ||
      ::dup2(slave, 2) < 0 || (*folder && ::chdir(folder) < 0)) {
    child_start::report_failure(report, errno);
  }
  // The child keeps its terminal and, until exec closes it, the failure report pipe.
  const unsigned keep = static_cast<unsigned>(report);
  // With report at 5 this closes 3 and 4, and the next call closes 6 and up. With report at 3 the
  // first range is empty.
  close_from(3, keep - 1, fd_limit);
  close_from(keep + 1, ~0U, fd_limit);
  ::execve(path, argv, envp);
  // Reached only when execve failed, since it does not return otherwise.
  child_start::report_failure(report, errno);
}

}  // namespace

std::optional<PtyProcess> PtyProcess::spawn(const SpawnOptions& options, SpawnError& error) {
  const auto fail = [&](Failure failure, int err) {
    error = {failure, std::strerror(err)};
    return std::nullopt;
  };
  OwnedFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!master || ::unlockpt(master.get()) != 0) return fail(Failure::open_terminal, errno);
  const winsize size{options.rows, options.cols, 0, 0};
  // The size is set before the program starts, so its first query already sees it.
  if (::ioctl(master.get(), TIOCSWINSZ, &size) != 0) return fail(Failure::open_terminal, errno);
  // Opens the other side through the master itself, without looking up a path.
  OwnedFd slave = above_standard_streams(OwnedFd(::ioctl(master.get(), TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC)));
  if (!slave) return fail(Failure::open_terminal, errno);

  const std::string path = resolve_program(options);
  if (path.empty()) return fail(Failure::start_program, ENOENT);
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return fail(Failure::start_program, errno);
  OwnedFd report_read(pipe_ends[0]);
  OwnedFd report_write = above_standard_streams(OwnedFd(pipe_ends[1]));
  if (!report_write) return fail(Failure::start_program, errno);

  // Strings, pointer arrays and the descriptor limit are made before the fork, because allocating
  // memory in the child is not async-signal-safe.
  const std::vector<std::string> argv_texts = options.argv.empty() ? std::vector<std::string>{path} : options.argv;
  const auto argv = pointers_to(argv_texts);
  const auto envp = pointers_to(options.environment);
  const unsigned fd_limit = child_start::descriptor_limit();

  const pid_t pid = child_start::fork_with_signals_blocked();
  if (pid == 0) {
    become_program(slave.get(), report_write.get(), path.c_str(), argv.data(), envp.data(),
                   options.working_folder.c_str(), fd_limit);
  }
  if (pid < 0) return fail(Failure::start_program, errno);
  slave.reset();
  // The parent's writing end must go before the read below; while it stays open, the pipe would
  // not reach its end after a successful exec.
  report_write.reset();

  const int child_errno = child_start::reported_failure(report_read.get());
  PtyProcess process(std::move(master), pid);
  if (child_errno != 0) {
    // The child is exiting with 127. Waiting here reaps it and stores the status, so the
    // destructor has nothing to terminate.
    process.wait();
    return fail(Failure::start_program, child_errno);
  }
  return process;
}

// The source is left with -1, so its destructor does not end the child that now belongs here.
PtyProcess::PtyProcess(PtyProcess&& other) noexcept
    : master_(std::move(other.master_)), pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}

PtyProcess& PtyProcess::operator=(PtyProcess&& other) noexcept {
  if (this != &other) {
    // The child held so far is ended while its terminal and process id are still at hand.
    if (pid_ > 0 && !status_) terminate();
    master_ = std::move(other.master_);
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
  }
  return *this;
}

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !status_) terminate();
}

ReadResult PtyProcess::read(std::span<std::uint8_t> buffer) const {
  for (;;) {
    const ssize_t got = ::read(master_.get(), buffer.data(), buffer.size());
    if (got > 0) return {ReadResult::Kind::data, static_cast<std::size_t>(got), 0};
    // On Linux, reading the master gives EIO once the other side has no open descriptor, so that
    // counts as the end.
    if (got == 0 || errno == EIO) return {ReadResult::Kind::end};
    if (errno == EAGAIN) return {ReadResult::Kind::would_block};
    if (errno != EINTR) return {ReadResult::Kind::error, 0, errno};
  }
}

ssize_t PtyProcess::write_some(std::span<const std::uint8_t> bytes) const {
  ssize_t wrote;
  // Only an interrupted call is repeated. The result may be short, or -1 with errno EAGAIN when
  // the terminal takes no more for now.
  while ((wrote = ::write(master_.get(), bytes.data(), bytes.size())) < 0 && errno == EINTR) {
  }
  return wrote;
}

int PtyProcess::write_all(std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    const ssize_t wrote = write_some(bytes);
    if (wrote >= 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
      continue;
    }
    // A full terminal is waited for without a time limit, so this can block as long as the program
    // does not read. An interrupted poll simply leads to another write.
    if (errno != EAGAIN) return errno;
    pollfd writable{master_.get(), POLLOUT, 0};
    if (::poll(&writable, 1, -1) < 0 && errno != EINTR) return errno;
  }
  return 0;
}

int PtyProcess::resize(std::uint16_t cols, std::uint16_t rows) const {
  const winsize size{rows, cols, 0, 0};
  return ::ioctl(master_.get(), TIOCSWINSZ, &size) == 0 ? 0 : errno;
}

int PtyProcess::signal(int signal_number) const {
  // Once the child has been reaped its process id may be reused, so a signal could reach a
  // stranger.
  if (pid_ <= 0 || status_) return ESRCH;
  return ::kill(pid_, signal_number) == 0 ? 0 : errno;
}

std::optional<int> PtyProcess::try_wait() {
  if (status_ || pid_ <= 0) return status_;
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // waitpid gives 0 while the child still runs, which leaves the status empty.
  if (done == pid_) status_ = status;
  return status_;
}

int PtyProcess::wait() {
  if (status_ || pid_ <= 0) return status_.value_or(0);
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  // A failed wait is stored as 0, so later calls return at once. Otherwise this is the raw status
  // from waitpid, not an exit code.
  status_ = done == pid_ ? status : 0;
  return *status_;
}

int PtyProcess::terminate() {
  if (const auto ended = try_wait()) return *ended;
  signal(SIGHUP);
  // Gives the child five checks 50 ms apart, about 250 ms, to end after SIGHUP. Then SIGKILL
  // follows, and wait blocks until the child is reaped.
  for (int check = 0; check < 5; ++check) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (const auto ended = try_wait()) return *ended;
  }
  signal(SIGKILL);
  return wait();
}

}  // namespace ormavel::pty
