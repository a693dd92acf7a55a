/*
 * Plays both sides of a hand-over in one process, over a real Unix socket. The fixture first
 * claims the path as a server would and runs the io_context on a worker thread; the test thread
 * then acts as a later launch, through hand_over_or_claim or with raw bytes. What the server
 * receives is recorded on the worker and read through arrived(), both under the mutex. The last
 * two tests need no server and check the message format and the socket's name alone.
 */
#include "host/serve_handover.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/testing/temp_dir.h"

namespace ormavel::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Args = std::vector<std::string>;

constexpr auto kLimit = 30s;  // only a hung server takes this long

/// A server on a socket in a private folder, answering with "ADDRESS".
class HandoverTest : public ::testing::Test {
 protected:
  // The order matters: resetting the server only asks for the acceptor to be closed, stop makes
  // run return even if connections remain, and the join must finish before the members that the
  // callback uses are destroyed.
  void TearDown() override {
    if (server) server.reset();
    work.reset();
    io.stop();
    if (worker.joinable()) worker.join();
  }

  /// Claims the path and answers hand-overs with "ADDRESS", recording what arrives.
  void start_server() {
    auto claim = hand_over_or_claim(path, {"ormavel", "--serve=0"}, kLimit);
    auto* claimed = std::get_if<Claimed>(&claim);
    ASSERT_NE(claimed, nullptr);
    ASSERT_TRUE(claimed->listener) << claimed->problem;
    // The callback runs on the worker thread, hence the lock around received.
    server.emplace(io, std::move(claimed->listener), [this](Args args) {
      std::lock_guard lock(mutex);
      received.push_back(std::move(args));
      return std::string("ADDRESS");
    });
    worker = std::thread([this] { io.run(); });
  }

  std::vector<Args> arrived() {
    // Returns a copy made under the lock, so the test can compare it while the worker goes on.
    std::lock_guard lock(mutex);
    return received;
  }

  /// Connects and sends raw bytes; returns whatever comes back before the server closes.
  std::string send_raw(std::string_view bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // start_server has already claimed this path, so it is known to fit; the zeroed address
    // supplies the terminator.
    std::memcpy(address.sun_path, path.c_str(), path.native().size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    std::string back;
    char buffer[256];
    // Stops when the server closes or the connection fails, so an empty result means it was
    // dropped unanswered.
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) back.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return back;
  }

  // Declared before path, whose initialiser uses it.
  base::testing::TempDir folder;
  fs::path path = handover_socket_path(folder.path(), "/home/someone/.local/share/com.ormavel.mac");
  boost::asio::io_context io;
  // Keeps io.run() from returning while nothing is pending, until TearDown resets it.
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work{io.get_executor()};
  std::thread worker;
  std::optional<HandoverListener> server;
  std::mutex mutex;
  std::vector<Args> received;
};

TEST_F(HandoverTest, ALaterLaunchHandsItsArgumentsOverAndGetsTheAddress) {
  start_server();
  struct stat st {};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The space and the non-ASCII characters must come through the JSON unchanged.
  const Args later{"ormavel", "--serve=0", "--open-dir", "/tmp/a folder/日本"};
  const auto claim = hand_over_or_claim(path, later, kLimit);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(claim));
  EXPECT_EQ(std::get<HandedOver>(claim).address, "ADDRESS");
  // The server's own arguments are absent, because claiming a path sends nothing.
  EXPECT_EQ(arrived(), std::vector<Args>{later});
}

TEST_F(HandoverTest, ASocketLeftByADeadServerIsTakenOver) {
  {
    // A server that died: its socket file stays, nobody listens on it.
    auto claim = hand_over_or_claim(path, {}, kLimit);
    // The descriptor closes at the end of this block, but closing does not remove the socket file.
    ASSERT_TRUE(std::get<Claimed>(claim).listener);
  }
  ASSERT_TRUE(fs::exists(fs::symlink_status(path)));
  start_server();
  const auto claim = hand_over_or_claim(path, {"ormavel"}, kLimit);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(claim));
  EXPECT_EQ(arrived().size(), 1u);
}

TEST_F(HandoverTest, MalformedHandOversAreIgnoredAndTheServerGoesOn) {
  start_server();
  // The last entry has no newline and send_raw keeps its end open, so the server closes only after
  // its five-second message timeout.
  for (const std::string_view bytes : {
           std::string_view("not json\n"),
           std::string_view("{\"args\":[1]}\n"),
           std::string_view("{\"args\":\"--open-dir\"}\n"),
           std::string_view("{\"args\":[],\"more\":true}\n"),
           std::string_view("[\"--open-dir\",\"/tmp\"]\n"),
           std::string_view("{\"args\":[\"\xff\"]}\n"),
           std::string_view("{\"args\":[\"no newline\"]}"),
       }) {
    EXPECT_EQ(send_raw(bytes), "") << bytes;
  }
  // Passes the line limit before the newline comes, so the server's read fails and nothing is
  // decoded.
  EXPECT_EQ(send_raw(std::string(kMaxHandoverLine + 10, 'x') + "\n"), "");
  EXPECT_TRUE(arrived().empty());

  const auto claim = hand_over_or_claim(path, {"ormavel", "--open-dir", "/tmp"}, kLimit);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(claim));
  EXPECT_EQ(arrived().size(), 1u);
}

TEST(HandoverMessage, CarriesStringsOnlyAndBoundsTheirCount) {
  const Args args{"ormavel", "--open-dir", "a \"quoted\" folder\nwith a newline"};
  const std::string line = encode_handover(args);
  // The newline inside the third argument must travel as an escape, leaving the last byte as the
  // only raw one.
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  EXPECT_EQ(decode_handover(std::string_view(line).substr(0, line.size() - 1)), args);

  // The newline stays on here; JSON treats it as white space, so the number of arguments alone
  // decides: 64 pass and 65 do not.
  EXPECT_TRUE(decode_handover(encode_handover(Args(kMaxHandoverArgs, "x"))).has_value());
  EXPECT_FALSE(decode_handover(encode_handover(Args(kMaxHandoverArgs + 1, "x"))).has_value());
}

TEST(HandoverSocketPath, OneSocketPerDataFolder) {
  // None of these folders need exist, since only the text of the data folder's path is hashed.
  const fs::path runtime = "/run/user/1000/ormavel";
  const auto mine = handover_socket_path(runtime, "/home/a/.local/share/com.ormavel.mac");
  EXPECT_EQ(mine.parent_path(), runtime);
  EXPECT_EQ(mine, handover_socket_path(runtime, "/home/a/.local/share/com.ormavel.mac"));
  EXPECT_NE(mine, handover_socket_path(runtime, "/home/b/.local/share/com.ormavel.mac"));
}

}  // namespace
}  // namespace ormavel::host
