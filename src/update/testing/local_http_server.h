/*
 * The constructor opens a listening socket and starts a thread that accepts, answers and closes in
 * a loop; a test registers replies with set and hands url to the code it exercises. The test's
 * thread and the server thread share replies_, which mutex_ guards. The destructor ends the loop
 * by shutting the listener down.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for updater tests: fixed answers by path, optionally
// without a length or cut off after some bytes. One connection at a time, each closed after its answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ormavel::update::testing {

struct Reply {
  std::string body;
  bool send_length = true;
  std::optional<std::size_t> cut_after;  ///< close the connection after this many body bytes
};

class LocalHttpServer {
 public:
  LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 8);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    // sin_port stayed 0 for bind, so the system picked a free port, which getsockname wrote back;
    // servers running side by side do not collide.
    port_ = ntohs(address.sin_port);
    // Started last, since serve needs the listening socket.
    thread_ = std::thread([this] { serve(); });
  }
  ~LocalHttpServer() {
    ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
    // The join comes before the close so that the thread never calls accept on a closed, perhaps
    // reused, descriptor.
    thread_.join();
    ::close(listener_);
  }

  void set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  [[nodiscard]] std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      answer(fd);
      ::close(fd);
    }
  }

  void answer(int fd) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // For "GET /a HTTP/1.1" start is 4 and the next space is at 6, so path is "/a". A query string
    // stays part of it and must be in the path given to set.
    const auto start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    // Copied out under the lock, so set can replace the reply while this one is being sent.
    std::optional<Reply> reply;
    {
      std::lock_guard lock(mutex_);
      if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
    }
    if (!reply) return send_all(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    // The full size is announced even with cut_after: a body of 10 cut after 4 promises 10 and
    // sends 4, which lets the client notice the break.
    if (reply->send_length) head += "Content-Length: " + std::to_string(reply->body.size()) + "\r\n";
    send_all(fd, head + "\r\n");
    send_all(fd, reply->body.substr(0, reply->cut_after.value_or(reply->body.size())));
  }

  static void send_all(int fd, const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
      // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that hung
      // up, as fetch does past its limit, into an error instead of a SIGPIPE that would end the
      // test process.
      const auto n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, Reply> replies_;
};

}  // namespace ormavel::update::testing
