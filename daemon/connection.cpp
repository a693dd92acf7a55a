/*
 * Serves one client with two threads: the calling thread reads the socket, splits it into lines
 * and acts on each request, while a writer thread sends what the output queue holds. Answers and
 * session output share that queue, which is handed to the session host on attach, so they leave in
 * one order. A full queue makes the reading side wait, so a client that does not take its answers
 * holds up its own requests. At the end the queue is closed first, then the writer is joined, and
 * the socket is closed last.
 */
#include "daemon/connection.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>
#include <thread>

#include "codec/base64.h"
#include "daemon-core/line_codec.h"
#include "daemon-core/line_splitter.h"

namespace ormaveld {
namespace {

namespace core = ormavel::daemon_core;

// Sends every line, as many per call as the system takes. False when the socket fails.
bool send_all(int socket, const std::vector<std::string>& lines) {
  // Everything before lines[line] has been sent in full; line and offset together mark where the
  // next call resumes.
  std::size_t line = 0;
  std::size_t offset = 0;  // bytes of lines[line] already sent
  while (line < lines.size()) {
    iovec pieces[IOV_MAX];
    int count = 0;
    for (std::size_t i = line; i < lines.size() && count < IOV_MAX; ++i, ++count) {
      // Just the first piece can be partly sent already; later lines go from their start.
      const std::size_t skip = i == line ? offset : 0;
      pieces[count] = {const_cast<char*>(lines[i].data()) + skip, lines[i].size() - skip};
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = static_cast<std::size_t>(count);
    // MSG_NOSIGNAL turns a vanished client into an error return; a SIGPIPE would by default end
    // the whole daemon.
    ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Moves the mark past what was sent. With lines of 10 and 5 bytes and 12 sent, the first is
    // used up, 2 are left, and offset becomes 2 in the second.
    for (auto left = static_cast<std::size_t>(sent); left > 0;) {
      const std::size_t rest = lines[line].size() - offset;
      if (left < rest) {
        offset += left;
        break;
      }
      left -= rest;
      ++line;
      offset = 0;
    }
    while (line < lines.size() && lines[line].size() == offset) ++line, offset = 0;
  }
  return true;
}

// Body of the writer thread. An empty batch ends it, which is what serve() relies on when it
// closes the queue and joins.
void write_out(int socket, OutputQueue& queue) {
  for (auto lines = queue.take(); !lines.empty(); lines = queue.take()) {
    if (!send_all(socket, lines)) {
      queue.abandon();
      return;
    }
  }
}

class Connection {
 public:
  // Both are kept as references, so they must outlive the connection.
  Connection(SessionHost& host, const std::function<void()>& shutdown) : host_(host), shutdown_(shutdown) {}

  void handle(const core::Request& request) {
    // Picks the act() overload by the request's type; a new kind of request needs its own overload
    // to compile.
    std::visit([this](const auto& r) { act(r); }, request);
  }
  void reply(const core::Event& event) {
    // An event that cannot be encoded is dropped, and so is one for which wait_for_room() reports
    // failure.
    const auto line = core::encode_line(event);
    if (line.ok() && queue_->wait_for_room()) queue_->push(line.value());
  }
  [[nodiscard]] const std::shared_ptr<OutputQueue>& queue() const { return queue_; }

 private:
  void act(const core::request::Hello& r) {
    if (r.version != core::kProtocolVersion) {
      // A version mismatch gets this error and then the hello as well, and the connection stays
      // open.
      reply(core::event::Error{"取り決めの版が合いません（こちら " + std::to_string(core::kProtocolVersion) + "）"});
    }
    reply(core::event::Hello{core::kProtocolVersion, static_cast<std::uint32_t>(::getpid())});
  }
  void act(const core::request::Attach& r) {
    // Waits here because the host gets the queue itself; this method answers only when attach
    // returns a failure.
    if (!queue_->wait_for_room()) return;
    if (auto failure = host_.attach(r, queue_)) reply(*failure);
  }
  void act(const core::request::Write& r) {
    // Data that is not valid base64 is dropped without an answer.
    if (auto bytes = ormavel::codec::base64_decode(r.data_base64)) host_.write(r.key, std::move(*bytes));
  }
  void act(const core::request::Resize& r) { host_.resize(r.key, r.cols, r.rows); }
  void act(const core::request::Close& r) { host_.close(r.key); }
  void act(const core::request::List&) { reply(core::event::Sessions{host_.list()}); }
  void act(const core::request::Shutdown&) { shutdown_(); }

  SessionHost& host_;
  const std::function<void()>& shutdown_;
  // Shared, because the host is given the queue on attach and may hold it beyond this object.
  std::shared_ptr<OutputQueue> queue_ = std::make_shared<OutputQueue>(kConnectionQueueBytes);
};

}  // namespace

void serve(ormavel::pty::OwnedFd socket, SessionHost& host, const std::function<void()>& shutdown) {
  Connection connection(host, shutdown);
  std::thread writer;
  try {
    writer = std::thread(write_out, socket.get(), std::ref(*connection.queue()));
  } catch (const std::system_error&) {
    return;  // no thread to answer with: the client sees its connection close
  }

  core::LineSplitter splitter;
  std::string line;
  char buffer[core::kReadBufferSize];
  bool reading = true;
  while (reading) {
    const ssize_t got = ::read(socket.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A closed connection (0) and a failed read (negative) end the loop alike.
    const bool at_end = got <= 0;
    if (!at_end) splitter.feed({buffer, static_cast<std::size_t>(got)});
    core::LineSplitter::Status status;
    // One read may bring several lines or part of one; at the end, finish() also gives out a last
    // line that has no newline.
    while ((status = at_end ? splitter.finish(line) : splitter.next(line)) == core::LineSplitter::Status::line) {
      const auto request = core::decode_line<core::Request>(line);
      if (request.ok()) {
        connection.handle(request.value());
      } else {
        connection.reply(core::event::Error{request.error()});
      }
    }
    if (status == core::LineSplitter::Status::too_long) {
      connection.reply(core::event::Error{
          core::read_failure("line longer than " + std::to_string(core::kMaxLineBytes) + " bytes")});
    }
    // A status other than need_more, such as too_long, ends the connection even when more could be
    // read.
    reading = !at_end && status == core::LineSplitter::Status::need_more;
  }
  // Answers already queued still go out; then the writer ends and the socket closes.
  connection.queue()->close();
  // The writer uses the raw descriptor, so it must be done before the socket is shut down here and
  // closed on return.
  writer.join();
  ::shutdown(socket.get(), SHUT_RDWR);
}

}  // namespace ormaveld
