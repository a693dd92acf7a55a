#include "remote/lan_server.h"

#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <algorithm>
#include <future>
#include <map>

#include "remote/lan_token.h"

namespace ormavel::remote {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using asio::awaitable;
using asio::use_awaitable;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
using Socket = websocket::stream<TlsStream>;

constexpr auto kFirstBackOff = std::chrono::milliseconds(100);
constexpr auto kLongestBackOff = std::chrono::seconds(1);
constexpr std::uint32_t kHeaderLimit = 16 * 1024;

/// Wakes a waiting writer; raised and waited on the server's one thread only.
struct Poke {
  explicit Poke(const asio::any_io_executor& executor) : timer(executor, asio::steady_timer::time_point::max()) {}
  void raise() {
    raised = true;
    timer.cancel();
  }
  awaitable<void> wait() {
    if (!raised) co_await timer.async_wait(asio::as_tuple(use_awaitable));
    raised = false;
  }
  asio::steady_timer timer;
  bool raised = false;
};

/// The server's context as long as it lives: peer loops may queue a text at any later moment.
struct Reachable {
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (io) asio::post(*io, std::move(work));
  }
  std::mutex mutex;
  asio::io_context* io = nullptr;
};

}  // namespace

struct LanServer::Impl {
  Impl() { reachable->io = &io; }
  ~Impl() {
    std::lock_guard lock(reachable->mutex);
    reachable->io = nullptr;
  }

  LanSettings settings;
  std::string token;
  OnPhone on_phone;
  asio::ssl::context tls{asio::ssl::context::tls_server};
  asio::io_context io{1};
  std::shared_ptr<Reachable> reachable = std::make_shared<Reachable>();
  tcp::acceptor acceptor{io};
  asio::steady_timer back_off{io};
  /// Connections in their handshake, oldest first, so stop can cut them short and a newcomer can
  /// push out one that holds a place without getting anywhere.
  struct Pending {
    int fd = -1;
    bool past_tls = false;
  };
  std::map<std::uint64_t, Pending> in_handshake;
  std::uint64_t next_handshake = 0;
  bool stopped = false;
  std::atomic<unsigned> accept_failures{0};
  std::atomic<bool> out_of_descriptors_for_test{false};

  awaitable<std::tuple<boost::system::error_code, tcp::socket>> accept_one() {
    if (out_of_descriptors_for_test) co_return std::tuple{asio::error::make_error_code(asio::error::no_descriptors), tcp::socket{io}};
    co_return co_await acceptor.async_accept(asio::as_tuple(use_awaitable));
  }

  awaitable<void> accept_loop() {
    auto delay = std::chrono::milliseconds(kFirstBackOff);
    while (!stopped) {
      auto [error, socket] = co_await accept_one();
      if (stopped) break;
      if (error) {
        // Out of descriptors the error comes back at once: wait before trying again.
        ++accept_failures;
        back_off.expires_after(delay);
        co_await back_off.async_wait(asio::as_tuple(use_awaitable));
        delay = std::min<std::chrono::milliseconds>(delay * 2, kLongestBackOff);
        continue;
      }
      delay = kFirstBackOff;
      if (in_handshake.size() >= settings.max_in_handshake) {
        if (in_handshake.empty()) continue;  // no place at all: the socket closes here
        evict_one();
      }
      // Counted here, not when the task first runs, so a burst of accepts cannot pass the cap.
      const std::uint64_t place = next_handshake++;
      in_handshake[place] = {socket.native_handle()};
      asio::co_spawn(io, connection(std::move(socket), place), asio::detached);
    }
    beast::error_code ignored;
    acceptor.close(ignored);
  }

  /// Handshakes, then carries texts both ways until either side ends.
  awaitable<void> connection(tcp::socket socket, std::uint64_t place) {
    std::shared_ptr<Socket> ws;
    if (!stopped) ws = co_await handshake(std::move(socket), place);
    in_handshake.erase(place);
    // A phone whose handshake ended after the run stopped belongs to no run.
    if (!ws || stopped) co_return;
    co_await serve(ws);
  }

  /// Idle sockets must never keep a phone out: the oldest that has not finished TLS goes first,
  /// else the oldest of all. Its task sees the shut socket and ends on its own.
  void evict_one() {
    auto victim = std::find_if(in_handshake.begin(), in_handshake.end(), [](const auto& p) { return !p.second.past_tls; });
    if (victim == in_handshake.end()) victim = in_handshake.begin();
    ::shutdown(victim->second.fd, SHUT_RDWR);
    in_handshake.erase(victim);
  }

  awaitable<std::shared_ptr<Socket>> handshake(tcp::socket socket, std::uint64_t place) {
    try {
      TlsStream stream(std::move(socket), tls);
      beast::get_lowest_layer(stream).expires_after(settings.handshake_deadline);
      co_await stream.async_handshake(asio::ssl::stream_base::server, use_awaitable);
      if (auto pending = in_handshake.find(place); pending != in_handshake.end()) pending->second.past_tls = true;
      beast::flat_buffer buffer;
      http::request_parser<http::empty_body> parser;
      parser.header_limit(kHeaderLimit);
      co_await http::async_read(stream, buffer, parser, use_awaitable);
      auto request = parser.release();
      if (!websocket::is_upgrade(request)) co_return nullptr;
      if (!check_token(token, request.target())) {
        http::response<http::string_body> refusal{http::status::unauthorized, request.version()};
        refusal.body() = std::string(kRefusedBody);
        refusal.prepare_payload();
        co_await http::async_write(stream, refusal, use_awaitable);
        co_return nullptr;
      }
      auto ws = std::make_shared<Socket>(std::move(stream));
      ws->read_message_max(settings.read_message_max);
      co_await ws->async_accept(request, use_awaitable);
      beast::get_lowest_layer(*ws).expires_never();
      websocket::stream_base::timeout timeouts{};
      timeouts.handshake_timeout = settings.handshake_deadline;  // bounds the closing handshake
      timeouts.idle_timeout = websocket::stream_base::none();
      timeouts.keep_alive_pings = false;
      ws->set_option(timeouts);
      co_return ws;
    } catch (const std::exception&) {
      co_return nullptr;
    }
  }

  /// ws lives in the caller's frame, which awaits this one: taken by reference, since GCC 12 can
  /// free a by-value coroutine argument's temporary while the coroutine still reads it.
  awaitable<void> serve(const std::shared_ptr<Socket>& ws) {
    auto [peer, transport] = make_link();
    auto poke = std::make_shared<Poke>(io.get_executor());
    auto transport_link = std::make_shared<TransportLink>(std::move(transport));
    transport_link->set_outbound_signal([weak = std::weak_ptr<Poke>(poke), reachable = reachable] {
      reachable->post([weak] {
        if (auto p = weak.lock()) p->raise();
      });
    });
    auto reading = std::make_shared<bool>(true);
    asio::co_spawn(io, read_loop(ws, transport_link, poke, reading), asio::detached);
    on_phone(std::move(peer));
    co_await write_loop(*ws, *transport_link, *poke, *reading);
    transport_link->close_inbound();
    if (ws->is_open()) co_await ws->async_close(websocket::close_code::normal, asio::as_tuple(use_awaitable));
    transport_link->set_outbound_signal({});
  }

  /// Phone to peer loop; on its end the peer loop is told and the writer woken.
  awaitable<void> read_loop(std::shared_ptr<Socket> ws, std::shared_ptr<TransportLink> link, std::shared_ptr<Poke> poke,
                            std::shared_ptr<bool> reading) {
    beast::flat_buffer buffer;
    for (;;) {
      auto [error, size] = co_await ws->async_read(buffer, asio::as_tuple(use_awaitable));
      if (error) break;
      if (ws->got_text() && !link->push_inbound(beast::buffers_to_string(buffer.data()))) break;
      buffer.consume(buffer.size());
    }
    *reading = false;
    link->close_inbound();
    poke->raise();
  }

  /// Peer loop to phone, until the peer loop or the reader ends.
  awaitable<void> write_loop(Socket& ws, TransportLink& link, Poke& poke, const bool& reading) {
    while (reading) {
      while (auto text = link.take_outbound(std::chrono::milliseconds(0))) {
        ws.text(true);
        auto [error, size] = co_await ws.async_write(asio::buffer(*text), asio::as_tuple(use_awaitable));
        if (error) co_return;
      }
      if (link.outbound_closed()) co_return;
      co_await poke.wait();
    }
  }

  void stop_here() {
    stopped = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    back_off.cancel();
    for (const auto& [place, pending] : in_handshake) ::shutdown(pending.fd, SHUT_RDWR);
  }
};

LanServer::LanServer(std::unique_ptr<Impl> impl, std::uint16_t port) : impl_(std::move(impl)), port_(port) {}

LanServer::~LanServer() { abort(); }

std::variant<std::shared_ptr<LanServer>, std::string> LanServer::open(const LanSettings& settings,
                                                                     const tls::Certificate& certificate,
                                                                     std::string token, OnPhone on_phone) {
  auto impl = std::make_unique<Impl>();
  impl->settings = settings;
  impl->token = std::move(token);
  impl->on_phone = std::move(on_phone);
  beast::error_code error;
  impl->tls.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
  impl->tls.use_certificate_chain(asio::buffer(certificate.cert_pem), error);
  if (!error) impl->tls.use_private_key(asio::buffer(certificate.key_pem), asio::ssl::context::pem, error);
  if (error) return "待ち受け開始に失敗: " + error.message();

  const auto address = asio::ip::make_address(settings.bind_address, error);
  if (error) return "待ち受け開始に失敗: could not resolve to any address";
  const auto listen_on = [&](std::uint16_t port) {
    beast::error_code e;
    impl->acceptor.close(e);
    impl->acceptor.open(address.is_v6() ? tcp::v6() : tcp::v4(), e);
    if (!e) impl->acceptor.set_option(tcp::acceptor::reuse_address(true), e);
    if (!e) impl->acceptor.bind({address, port}, e);
    if (!e) impl->acceptor.listen(asio::socket_base::max_listen_connections, e);
    return e;
  };
  if (settings.preferred_port == 0 || listen_on(settings.preferred_port)) error = listen_on(0);
  if (error) return "待ち受け開始に失敗: " + error.message();
  const auto local = impl->acceptor.local_endpoint(error);
  if (error) return "ポート取得に失敗: " + error.message();
  asio::co_spawn(impl->io, impl->accept_loop(), asio::detached);
  return std::shared_ptr<LanServer>(new LanServer(std::move(impl), local.port()));
}

void LanServer::run() { impl_->io.run(); }

void LanServer::stop() {
  auto done = std::make_shared<std::promise<void>>();
  auto closed = done->get_future();
  asio::post(impl_->io, [impl = impl_.get(), done] {
    impl->stop_here();
    done->set_value();
  });
  // Waits only while the server's thread runs; a server that never ran has nothing open to wait for.
  if (!impl_->io.stopped()) closed.wait_for(std::chrono::seconds(2));
}

void LanServer::abort() { impl_->io.stop(); }

unsigned LanServer::accept_failures() const { return impl_->accept_failures; }

void LanServer::set_out_of_descriptors_for_test(bool out) { impl_->out_of_descriptors_for_test = out; }

}  // namespace ormavel::remote
