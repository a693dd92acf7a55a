/*
 * Lets a later launch pass its arguments to a server that is already running, or become that
 * server itself. hand_over_or_claim connects to a Unix socket named after the data folder: a live
 * server gets one JSON line and sends one line back, while a missing or dead socket is replaced by
 * a new listener. HandoverListener takes that listener, runs an accept loop on a strand and starts
 * a coroutine for each connection. The coroutines share State through a shared_ptr, so they can
 * outlive the HandoverListener object.
 */
#include "host/serve_handover.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

namespace ormavel::host {
namespace {

namespace net = boost::asio;
using local = net::local::stream_protocol;
using base::OwnedFd;
using Json = nlohmann::json;
using namespace std::chrono_literals;

// Errors arrive as the first tuple element instead of an exception, so a dropped connection is
// handled by a plain branch.
constexpr auto kTuple = net::as_tuple(net::use_awaitable);
/// A later launch sends its one line at once; one that dawdles is dropped.
constexpr auto kMessageTimeout = 5s;
constexpr auto kAcceptRetryDelay = 100ms;

// Asks the kernel who holds the other end. The launching side checks the server with it and the
// server checks each client; a failed query counts as a different user.
bool same_user(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

/// The socket address, or none when the path does not fit.
std::optional<sockaddr_un> address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly shorter, so that one zero byte from the initialisation above remains as terminator:
  // with Linux's 108-byte sun_path, 107 characters still fit.
  if (path.native().size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.native().size());
  return address;
}

/// Binds and listens; the socket is owner-only before anyone can connect.
Claimed listen_at(const std::filesystem::path& path, const sockaddr_un& address) {
  ::unlink(path.c_str());  // a socket left by a server that died
  OwnedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // bind creates the socket file with 0777 less this mask, which gives 0600. The mask belongs to
  // the whole process, so the old one is put back right after.
  const mode_t before = ::umask(0177);
  const bool bound = listener && ::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(before);
  if (!bound || ::chmod(path.c_str(), 0600) != 0 || ::listen(listener.get(), SOMAXCONN) != 0)
    return {OwnedFd(), std::strerror(errno)};
  return {std::move(listener), ""};
}

/// The first line the server sends back, within the time left; none when it closes or says nothing.
std::optional<std::string> read_answer(int socket, std::chrono::steady_clock::time_point until) {
  std::string answer;
  std::array<char, 4096> buffer;
  for (;;) {
    // Looked for before the deadline is tested, so a line that has fully arrived still counts.
    // Bytes after the newline are dropped.
    if (const auto end = answer.find('\n'); end != std::string::npos) return answer.substr(0, end);
    // Gives up on a peer that sends without ever ending its line. The test follows the append, so
    // answer can exceed the limit by up to one buffer, 4096 bytes.
    if (answer.size() > kMaxHandoverLine) return std::nullopt;
    // Worked out anew on each round, so interruptions and small pieces do not extend the deadline.
    // Rounding up turns a remaining 0.3 ms into 1, where 0 would end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd watched{socket, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    answer.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

bool send_all(int socket, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL makes a closed peer an ordinary error; otherwise SIGPIPE would by default end
    // the process.
    const ssize_t sent = ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // send may take only part of the text, so the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

// Uses the first 8 bytes of the path's SHA-256 as 16 hex digits, so the file name is 27 characters
// however long data_dir is, which helps it fit a socket address. The text is hashed as given: two
// spellings of one folder give two sockets.
std::filesystem::path handover_socket_path(const std::filesystem::path& runtime_dir,
                                           const std::filesystem::path& data_dir) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  const std::string& text = data_dir.native();
  EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = "serve-";
  for (unsigned i = 0; i < 8 && i < size; ++i) {
    name += kHex[digest[i] >> 4];
    name += kHex[digest[i] & 0xf];
  }
  return runtime_dir / (name + ".sock");
}

// JSON escapes newlines inside the strings, so the one added here is the only raw one and can mark
// the end. Invalid UTF-8 becomes a replacement character, where the default handler would throw.
std::string encode_handover(const std::vector<std::string>& args) {
  return Json{{"args", args}}.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<std::vector<std::string>> decode_handover(std::string_view line) {
  // With exceptions off, bad JSON or invalid UTF-8 gives a discarded value, which fails the
  // is_object test.
  const Json message = Json::parse(line, nullptr, false);
  if (!message.is_object() || message.size() != 1 || !message.contains("args")) return std::nullopt;
  const Json& args = message["args"];
  if (!args.is_array() || args.size() > kMaxHandoverArgs) return std::nullopt;
  std::vector<std::string> out;
  for (const Json& arg : args) {
    if (!arg.is_string()) return std::nullopt;
    out.push_back(arg.get<std::string>());
  }
  return out;
}

HandoverClaim hand_over_or_claim(const std::filesystem::path& path, const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit) {
  const auto address = address_of(path);
  if (!address) return Claimed{OwnedFd(), "path too long: " + path.string()};
  const auto until = std::chrono::steady_clock::now() + limit;
  // Launches at the same moment take turns, so that only one of them replaces a stale socket.
  const std::string lock_path = path.string() + ".lock";
  // Held until this function returns, so the connection attempt, the unlink and the bind form one
  // step for launches that hold it in turn. Closing the descriptor releases it, also when the
  // process dies.
  const OwnedFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  while (lock && ::flock(lock.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  // Non-blocking while connecting: a server whose backlog is full counts as not answering.
  OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return Claimed{OwnedFd(), std::strerror(errno)};
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    // No socket file, or a file nobody listens on: only these two errors allow the path to be
    // taken over. After any other a live server may still own it, so the file is left alone.
    if (errno == ENOENT || errno == ECONNREFUSED) return listen_at(path, *address);
    return NoAnswer{std::strerror(errno)};
  }
  // Checked before sending, so the arguments do not reach another user's process.
  if (!same_user(socket.get())) return NoAnswer{"the socket is another user's: " + path.string()};
  // Clears O_NONBLOCK, because send_all treats EAGAIN as a failure.
  if (::fcntl(socket.get(), F_SETFL, 0) != 0 || !send_all(socket.get(), encode_handover(args)))
    return NoAnswer{std::strerror(errno)};
  auto answer = read_answer(socket.get(), until);
  // An empty line counts as no answer, so HandedOver always carries some text.
  if (!answer || answer->empty()) return NoAnswer{"no answer from " + path.string()};
  return HandedOver{std::move(*answer)};
}

// Owned jointly by the HandoverListener and the running coroutines. Accepted sockets inherit the
// acceptor's strand, so calls to on_args do not overlap even when several threads run the
// io_context.
struct HandoverListener::State {
  explicit State(net::io_context& io) : acceptor(net::make_strand(io)) {}
  local::acceptor acceptor;
  OnArgs on_args;
};

namespace {

net::awaitable<void> answer_launch(local::socket socket, std::shared_ptr<HandoverListener::State> state) {
  if (!same_user(socket.native_handle())) co_return;
  // The socket closes at the deadline, which ends the read below.
  net::steady_timer deadline(socket.get_executor(), kMessageTimeout);
  // A cancelled wait arrives with ec set and may run after the coroutine has ended, so it must not
  // touch the socket.
  deadline.async_wait([&socket](boost::system::error_code ec) {
    if (!ec) socket.close(ec);
  });
  std::string line;
  // The buffer's cap ends the read with an error when 65536 bytes hold no newline; a close before
  // the newline does the same.
  auto [ec, size] = co_await net::async_read_until(socket, net::dynamic_buffer(line, kMaxHandoverLine), '\n', kTuple);
  if (ec) co_return;
  // size includes the newline: for "{}\n" it is 3, and size - 1 leaves "{}". line may hold further
  // bytes, which are ignored.
  const auto args = decode_handover(std::string_view(line).substr(0, size - 1));
  if (!args) {
    std::cerr << "[ormavel] ignored a malformed hand-over from a later launch\n";
    co_return;
  }
  // A named local, because net::buffer only points at the text and it must last until the write
  // completes.
  const std::string answer = state->on_args(*args) + "\n";
  co_await net::async_write(socket, net::buffer(answer), kTuple);
}

net::awaitable<void> accept_launches(std::shared_ptr<HandoverListener::State> state) {
  net::steady_timer backoff(state->acceptor.get_executor());
  for (;;) {
    auto [ec, socket] = co_await state->acceptor.async_accept(kTuple);
    // Closing the acceptor aborts a pending accept; the is_open test catches a close that came
    // during the backoff.
    if (ec == net::error::operation_aborted || !state->acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and the like: wait a moment instead of spinning.
      backoff.expires_after(kAcceptRetryDelay);
      co_await backoff.async_wait(kTuple);
      continue;
    }
    // A coroutine of its own, so a slow client does not hold up the next accept.
    net::co_spawn(state->acceptor.get_executor(), answer_launch(std::move(socket), state), net::detached);
  }
}

}  // namespace

HandoverListener::HandoverListener(net::io_context& io, OwnedFd listener, OnArgs on_args)
    : state_(std::make_shared<State>(io)) {
  // Set before the accept loop is spawned, since another thread may already be running io.
  state_->on_args = std::move(on_args);
  boost::system::error_code ec;
  state_->acceptor.assign(local(), listener.release(), ec);
  if (ec) return;
  net::co_spawn(state_->acceptor.get_executor(), accept_launches(state_), net::detached);
}

HandoverListener::~HandoverListener() {
  // Closing on the strand keeps it from racing with the accept loop. The lambda holds its own
  // reference, as it may run after this object is gone. Connections already accepted carry on, so
  // whatever on_args uses must outlive them.
  net::dispatch(state_->acceptor.get_executor(), [state = state_] {
    boost::system::error_code ignored;
    state->acceptor.close(ignored);
  });
}

}  // namespace ormavel::host
