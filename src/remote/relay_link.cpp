/*
 * Keeps a WebSocket connection to the relay until shutdown and carries the relay clients' traffic
 * over it. One thread runs the io_context, where main_loop connects, serves and backs off between
 * attempts; the coroutines there share Session without locks. Each client the relay opens gets a
 * linked pair: the read loop pushes inbound texts into it, while a forwarder outside that thread
 * moves its outbound texts into the locked Outgoing queue, which the write loop drains. Shutdown
 * is seen by a watcher thread and posted over, where on_stop_ cuts short the step in progress.
 */
#include "remote/relay_link.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/url/parse.hpp>

#include "remote-core/host_inbound.h"
#include "remote-core/relay.h"
#include "remote-core/relay_url.h"

namespace ormavel::remote::relay {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using beast::error_code;

constexpr std::size_t kReadMessageMax = 4 * 1024 * 1024;
/// How often a forwarder looks whether its connection has ended while its phone is quiet.
constexpr auto kForwarderLook = std::chrono::milliseconds(250);
/// Sealed texts that may wait toward the relay. Past it the forwarders wait, so a relay that reads
/// slowly leaves the phones' own queues full and their peer loops catch them up later, as for a
/// slow phone on the local network, instead of the program's memory growing without end.
constexpr std::size_t kOutgoingBytes = 4 * 1024 * 1024;

#ifdef ORMAVEL_TEST_HOOKS
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
#endif

struct Address {
  bool tls = false;
  std::string host;       ///< without brackets
  std::string port;
  std::string authority;  ///< for the Host header
  std::string target;     ///< path and query
};

// Takes only the ws and wss schemes. With no port written, wss gives 443 and ws gives 80; an empty
// path becomes /, and path /a with query b=1 makes the target /a?b=1.
std::optional<Address> parse_address(std::string_view url) {
  const auto parsed = boost::urls::parse_uri(url);
  if (!parsed || !parsed->has_authority()) return std::nullopt;
  Address address;
  const std::string scheme = parsed->scheme();
  if (scheme == "wss") address.tls = true;
  else if (scheme != "ws") return std::nullopt;
  address.host = parsed->host_address();
  if (address.host.empty()) return std::nullopt;
  address.port = parsed->has_port() ? std::string(parsed->port()) : (address.tls ? "443" : "80");
  address.authority = parsed->encoded_host_and_port();
  address.target = parsed->encoded_path().empty() ? "/" : std::string(parsed->encoded_path());
  if (parsed->has_query()) address.target += "?" + std::string(parsed->encoded_query());
  return address;
}

/// Sealed texts toward the relay, filled by the forwarders' threads. The connection's thread
/// alone sends; a push only nudges it.
class Outgoing {
 public:
  Outgoing(net::any_io_executor executor, std::function<void()> nudge)
      : executor_(std::move(executor)), nudge_(std::move(nudge)) {}

  /// Waits while the queue is full; false once the connection has ended.
  bool push(std::uint64_t client, std::string sealed) {
    // The test comes before the size is added, so one text may overshoot the limit: with 4,194,303
    // bytes waiting, a text of 786,432 still enters and makes 4,980,735, and the next push waits.
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return closed_ || bytes_ < kOutgoingBytes; });
    if (closed_) return false;
    bytes_ += sealed.size();
    // Only a text entering an empty queue posts a nudge; the writer keeps popping until nothing is
    // left, so later ones need none.
    items_.emplace_back(client, std::move(sealed));
    // Posted while open, and the connection closes this before its executor goes away.
    if (items_.size() == 1) net::post(executor_, nudge_);
    return true;
  }
  std::optional<std::pair<std::uint64_t, std::string>> pop() {
    std::optional<std::pair<std::uint64_t, std::string>> item;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) return std::nullopt;
      item = std::move(items_.front());
      items_.pop_front();
      bytes_ -= item->second.size();
    }
    room_.notify_all();
    return item;
  }
  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Unsent texts are dropped, and forwarders waiting for room wake, find closed_ set and get false
  // from push. Without the wake-up they would stay blocked.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      items_.clear();
      bytes_ = 0;
    }
    room_.notify_all();
  }

 private:
  net::any_io_executor executor_;
  std::function<void()> nudge_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<std::pair<std::uint64_t, std::string>> items_;
  std::size_t bytes_ = 0;
  bool closed_ = false;
};

/// One relay client's texts toward the relay, until its peer loop or the connection ends.
void forward(std::uint64_t client, const std::shared_ptr<TransportLink>& transport, const std::shared_ptr<Outgoing>& out) {
  for (;;) {
    auto text = transport->take_outbound(kForwarderLook);
    if (!text) {
      // An empty take may mean only a quiet phone. The queue is checked too because a forwarder
      // with nothing to push would otherwise not learn that the connection has gone.
      if (transport->outbound_closed() || out->closed()) return;
      continue;
    }
    if (!out->push(client, std::move(*text))) return;
  }
}

/// What one relay connection's three loops (reading, writing, pinging) share.
struct Session {
  // wake and ended_timer serve as condition variables: they are set never to expire, so a wait on
  // them finishes by cancellation, and the waiter then checks its flags again.
  explicit Session(const net::any_io_executor& executor) : wake(executor), ended_timer(executor), ping_timer(executor) {
    wake.expires_at(net::steady_timer::time_point::max());
    ended_timer.expires_at(net::steady_timer::time_point::max());
  }
  void end() {
    if (ended) return;
    ended = true;
    wake.cancel();
    ping_timer.cancel();
    ended_timer.cancel();
  }

  net::steady_timer wake;         ///< cancelled when the writer has something to send
  net::steady_timer ended_timer;  ///< cancelled when the session ends, and when a loop finishes after that
  net::steady_timer ping_timer;
  std::shared_ptr<Outgoing> out;
  std::map<std::uint64_t, std::shared_ptr<TransportLink>> clients;
  Clock::time_point last_pong = Clock::now();
  bool ping_due = false;
  bool ended = false;
  bool reading = true;
  bool writing = true;
  bool pinging = true;
};

class Link {
 public:
  Link(RemoteApp& app, const Run& run, const RelayTarget& target, const std::function<void(PeerLink)>& serve_peer,
       const RelayTimings& timings)
      : app_(app), run_(run), target_(target), serve_peer_(serve_peer), timings_(timings), backoff_timer_(io_),
        deadline_(io_) {
    tls_.set_verify_mode(ssl::verify_peer);
    error_code ignored;
    if (target_.ca_file.empty()) tls_.set_default_verify_paths(ignored);
    else tls_.load_verify_file(target_.ca_file, ignored);
  }

  // Blocks the calling thread until the run ends. finished_ is set before the notify so that the
  // watcher, once woken, leaves its loop; the join keeps it from outliving the members it uses.
  void run() {
    std::thread watcher([this] { watch_signal(); });
    net::co_spawn(io_, main_loop(), [](const std::exception_ptr&) {});
    io_.run();
    finished_ = true;
    signal_wakeup_->notify();
    watcher.join();
  }

 private:
  // Reading the signal itself as well catches a shutdown whose posted stop has not run yet.
  [[nodiscard]] bool stopping() const { return stopping_ || run_.shutdown->raised(); }

  void watch_signal() {
    run_.shutdown->watch(signal_wakeup_);
    while (!run_.shutdown->raised() && !finished_) signal_wakeup_->wait_until(Clock::now() + std::chrono::hours(1));
    // stopping_ and on_stop_ are unlocked and belong to the io_context's thread, so the watcher
    // posts the stop rather than calling it.
    if (run_.shutdown->raised()) net::post(io_, [this] { stop(); });
  }

  void stop() {
    stopping_ = true;
    if (on_stop_) on_stop_();
  }

  void set_online(bool online) {
    if (app_.hub->set_relay_online(run_.generation, online)) app_.emit("remote://relay", online);
  }

  net::awaitable<void> main_loop() {
    // With a URL that does not parse, the loop makes no attempt but keeps sleeping through its
    // backoff until a stop.
    const auto address = parse_address(target_.host_url);
    auto backoff = timings_.first_backoff;
    while (!stopping()) {
      bool connected = false;
      if (address) {
        try {
          connected = co_await connect_and_serve(*address);
        } catch (const std::exception&) {
          // An attempt that could not get its resources (no descriptor left) is a failed one;
          // it must never end the program.
          on_stop_ = nullptr;
          set_online(false);
        }
      }
      if (connected) backoff = timings_.first_backoff;
      if (stopping()) break;
      backoff_timer_.expires_after(backoff);
      on_stop_ = [this] { backoff_timer_.cancel(); };
      error_code ignored;
      co_await backoff_timer_.async_wait(net::redirect_error(net::use_awaitable, ignored));
      on_stop_ = nullptr;
      // With a first wait of 1 s and a longest of 5 s, failed attempts are followed by waits of 1,
      // 2, 4, 5 and 5 s; an attempt that connected starts the row again.
      backoff = std::min(backoff * 2, timings_.longest_backoff);
    }
    set_online(false);
  }

  /// True when a connection was made (and has now ended).
  net::awaitable<bool> connect_and_serve(const Address& address) {
    if (address.tls) {
      auto ws = std::make_shared<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(io_, tls_);
      // verify_peer alone checks the certificate chain; this callback ties the certificate to the
      // host name. The name is also sent as SNI, so a server with several names can pick the
      // matching certificate.
      ws->next_layer().set_verify_callback(ssl::host_name_verification(address.host));
      if (!SSL_set_tlsext_host_name(ws->next_layer().native_handle(), address.host.c_str())) co_return false;
      const bool connected = co_await open_and_serve(ws, address);
      co_return connected;
    }
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(io_);
    const bool connected = co_await open_and_serve(ws, address);
    co_return connected;
  }

  template <class Ws>
  net::awaitable<bool> open_and_serve(std::shared_ptr<Ws> ws, const Address& address) {
    const bool opened = co_await open(ws, address);
    if (!opened) co_return false;
    set_online(true);
    co_await serve(ws);
    set_online(false);
    co_return true;
  }

  /// TCP, TLS and the WebSocket handshake within one deadline; a stop cuts it short.
  template <class Ws>
  net::awaitable<bool> open(const std::shared_ptr<Ws>& ws, const Address& address) {
    tcp::resolver resolver(io_);
    std::weak_ptr<Ws> weak = ws;
    // resolver is captured by reference, so on_stop_ must not run after this frame is gone, hence
    // the reset below. The stream is held weakly, and closing it makes a pending step fail.
    auto abort = [this, weak, &resolver] {
      resolver.cancel();
      if (auto held = weak.lock()) beast::get_lowest_layer(*held).close();
    };
    const auto attempt = ++attempt_;
    deadline_.expires_after(timings_.attempt_deadline);
    deadline_.async_wait([this, attempt, weak](error_code ec) {
      if (ec || attempt != attempt_) return;
      if (auto held = weak.lock()) beast::get_lowest_layer(*held).close();
    });
    on_stop_ = abort;
    const bool opened = co_await handshakes(*ws, resolver, address);
    on_stop_ = nullptr;
    // A timer handler already queued when cancel is called still runs without an error. Raising
    // attempt_ makes it see a stale number, so it cannot close a stream that is now being served.
    ++attempt_;
    deadline_.cancel();
    co_return opened && !stopping();
  }

  template <class Ws>
  net::awaitable<bool> handshakes(Ws& ws, tcp::resolver& resolver, const Address& address) {
    error_code ec;
    auto redirect = net::redirect_error(net::use_awaitable, ec);
    const auto found = co_await resolver.async_resolve(address.host, address.port, redirect);
    if (ec || stopping()) co_return false;
    std::vector<tcp::endpoint> endpoints;
    for (const auto& entry : found) {
      // Without TLS the host key would cross the network in clear: only this machine may hear it.
      if (address.tls || entry.endpoint().address().is_loopback()) endpoints.push_back(entry.endpoint());
    }
    if (endpoints.empty()) co_return false;
    co_await beast::get_lowest_layer(ws).async_connect(endpoints, redirect);
    if (ec || stopping()) co_return false;
    // For a plain stream the next layer is the tcp_stream itself, which has no TLS handshake, so
    // this branch must be dropped at compile time.
    if constexpr (!std::is_same_v<typename Ws::next_layer_type, beast::tcp_stream>) {
      co_await ws.next_layer().async_handshake(ssl::stream_base::client, redirect);
      if (ec || stopping()) co_return false;
    }
    // The attempt's deadline covers the opening handshake; the closing one has a wait of its own.
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = websocket::stream_base::none();
    timeout.idle_timeout = websocket::stream_base::none();
    timeout.keep_alive_pings = false;
    ws.set_option(timeout);
    ws.read_message_max(kReadMessageMax);
    co_await ws.async_handshake(address.authority, address.target, redirect);
    timeout.handshake_timeout = timings_.close_wait;
    ws.set_option(timeout);
    co_return !ec;
  }

  /// Serves one open connection until it is lost or the run ends; then every client is ended and
  /// a close frame goes out.
  template <class Ws>
  net::awaitable<void> serve(std::shared_ptr<Ws> ws) {
    auto session = std::make_shared<Session>(io_.get_executor());
    std::weak_ptr<Session> weak_session = session;
    // The session owns Outgoing, which owns this callback; a strong pointer here would form a
    // cycle and keep both alive.
    session->out = std::make_shared<Outgoing>(io_.get_executor(), [weak_session] {
      if (auto held = weak_session.lock()) held->wake.cancel();
    });
    ws->text(true);
    // Beast calls this from within a read, so pongs are noticed only while read_loop is reading.
    ws->control_callback([weak_session](websocket::frame_type kind, beast::string_view) {
      if (auto held = weak_session.lock(); held && kind == websocket::frame_type::pong) held->last_pong = Clock::now();
    });
    on_stop_ = [weak_session] {
      if (auto held = weak_session.lock()) held->end();
    };

    net::co_spawn(io_, read_loop(ws, session), net::detached);
    net::co_spawn(io_, write_loop(ws, session), net::detached);
    net::co_spawn(io_, ping_loop(session), net::detached);

    error_code ignored;
    // A wait on ended_timer returns at each cancel, whichever loop caused it, so it always sits in
    // a while that tests the flag it needs.
    auto wait = net::redirect_error(net::use_awaitable, ignored);
    while (!session->ended) co_await session->ended_timer.async_wait(wait);

    end_clients(*session);
    session->out->close();
    // A write the relay does not take, or a close it does not answer, is cut after a while.
    const std::weak_ptr<Ws> weak_ws = ws;
    auto cut = [weak_ws] {
      if (auto held = weak_ws.lock()) beast::get_lowest_layer(*held).close();
    };
    // A stop that comes during the farewell cuts the connection at once rather than waiting out
    // the grace time.
    on_stop_ = cut;
    net::steady_timer grace(io_, timings_.close_wait);
    grace.async_wait([cut](error_code ec) {
      if (!ec) cut();
    });
    while (session->writing || session->pinging) co_await session->ended_timer.async_wait(wait);
    // Sent only after the write loop has left, so no text or ping of ours can follow the close
    // frame.
    co_await ws->async_close(websocket::close_code::normal, wait);
    // Closing the socket makes a read still pending fail, which lets read_loop leave and the wait
    // below finish.
    cut();
    while (session->reading) co_await session->ended_timer.async_wait(wait);
    grace.cancel();
    ws->control_callback();
    on_stop_ = nullptr;
  }

  template <class Ws>
  net::awaitable<void> read_loop(std::shared_ptr<Ws> ws, std::shared_ptr<Session> session) {
    beast::flat_buffer buffer;
    for (;;) {
      error_code ec;
      co_await ws->async_read(buffer, net::redirect_error(net::use_awaitable, ec));
      if (ec || session->ended) break;
      if (ws->got_text()) handle_frame(*session, beast::buffers_to_string(buffer.data()));
      buffer.consume(buffer.size());
    }
    session->reading = false;
    session->end();
    // end() does nothing the second time, so this extra cancel is what wakes serve when the loop
    // leaves after the session has ended.
    session->ended_timer.cancel();
  }

  // Sole sender of texts and pings, so they go out one at a time. A due ping goes ahead of queued
  // texts, so a long queue cannot hold it back.
  template <class Ws>
  net::awaitable<void> write_loop(std::shared_ptr<Ws> ws, std::shared_ptr<Session> session) {
    error_code ec;
    auto redirect = net::redirect_error(net::use_awaitable, ec);
    while (!session->ended) {
      if (session->ping_due) {
        session->ping_due = false;
        co_await ws->async_ping({}, redirect);
      } else if (auto item = session->out->pop()) {
        // async_write does not copy the bytes; frame stays alive in the suspended coroutine until
        // the write is done.
        const std::string frame = ormavel_remote_core::relay::host_outbound(item->first, item->second);
        co_await ws->async_write(net::buffer(frame), redirect);
      } else {
        // No wake-up is lost between the empty pop and this wait: nudges run on this same thread,
        // and so only after the coroutine suspends.
        session->wake.expires_at(net::steady_timer::time_point::max());
        error_code ignored;
        co_await session->wake.async_wait(net::redirect_error(net::use_awaitable, ignored));
        continue;
      }
      if (ec) break;
    }
    session->writing = false;
    session->end();
    session->ended_timer.cancel();
  }

  net::awaitable<void> ping_loop(std::shared_ptr<Session> session) {
    error_code ignored;
    while (!session->ended) {
      session->ping_timer.expires_after(timings_.ping_period);
      co_await session->ping_timer.async_wait(net::redirect_error(net::use_awaitable, ignored));
      if (session->ended) break;
      // With a period of 30 s and the last pong at 0 s, the tick at 30 s asks for a ping, and the
      // tick at 60 s ends the session if still no pong has come.
      if (Clock::now() - session->last_pong >= 2 * timings_.ping_period) break;  // the relay no longer answers
      session->ping_due = true;
      session->wake.cancel();
    }
    session->pinging = false;
    session->end();
    session->ended_timer.cancel();
  }

  // Frames that do not parse, events other than open and close, and texts for an unknown client
  // are dropped without ending the connection.
  void handle_frame(Session& session, const std::string& text) {
    auto frame = ormavel_remote_core::relay::parse_host_inbound(text);
    if (!frame) return;
    if (!frame->ev) {
      const auto found = session.clients.find(frame->c);
      if (frame->d && found != session.clients.end()) std::ignore = found->second->push_inbound(std::move(*frame->d));
    } else if (*frame->ev == "open") {
      open_client(session, frame->c);
    } else if (*frame->ev == "close") {
      if (auto node = session.clients.extract(frame->c)) node.mapped()->close_inbound();
    }
  }

  void open_client(Session& session, std::uint64_t client) {
    auto [peer, transport] = make_link();
    auto shared = std::make_shared<TransportLink>(std::move(transport));
    // The forwarder holds its own shares of the link and the queue, so both stay valid if it
    // finishes later than the session.
    app_.spawn([client, shared, out = session.out] { forward(client, shared, out); });
    serve_peer_(std::move(peer));
    // A second open for the same client ends the earlier link and replaces it.
    auto& slot = session.clients[client];
    if (slot) slot->close_inbound();
    slot = std::move(shared);
  }

  static void end_clients(Session& session) {
    for (auto& [client, transport] : session.clients) transport->close_inbound();
    session.clients.clear();
  }

  RemoteApp& app_;
  const Run run_;
  const RelayTarget target_;
  // A reference, unlike the copies around it: the caller's function must live until run returns.
  const std::function<void(PeerLink)>& serve_peer_;
  const RelayTimings timings_;
  ssl::context tls_{ssl::context::tls_client};
  // Must stay declared above the timers, which are built from it and must be destroyed before it.
  net::io_context io_;
  net::steady_timer backoff_timer_;
  net::steady_timer deadline_;
  std::uint64_t attempt_ = 0;
  std::function<void()> on_stop_;  ///< what a stop cuts short in the current step
  bool stopping_ = false;
  std::atomic<bool> finished_{false};
  std::shared_ptr<Wakeup> signal_wakeup_ = std::make_shared<Wakeup>();
};

}  // namespace

// A wss address passes without a lookup. For ws the name is resolved, blocking the caller, and
// every result must be loopback: a name with one loopback and one outside address is refused.
// handshakes filters again at connect time, because a later lookup may answer differently.
bool accepts(std::string_view base) {
  const auto address = parse_address(base);
  if (!address) return false;
  if (address->tls) return true;
  net::io_context io;
  tcp::resolver resolver(io);
  error_code ec;
  const auto found = resolver.resolve(address->host, address->port, ec);
  if (ec || found.empty()) return false;
  return std::all_of(found.begin(), found.end(), [](const auto& entry) { return entry.endpoint().address().is_loopback(); });
}

std::string base_url() {
#ifdef ORMAVEL_TEST_HOOKS
  if (auto url = environment("ORMAVEL_TEST_RELAY_URL"); !url.empty()) return url;
#endif
  return ormavel_remote_core::relay_url();
}

RelayTarget target_for(std::string_view room, std::string_view host_key) {
  RelayTarget target;
#ifdef ORMAVEL_TEST_HOOKS
  // A test run reaches only the relay its test names, never the real service: without one the
  // link has nowhere to go.
  const std::string test_relay = environment("ORMAVEL_TEST_RELAY_URL");
  if (test_relay.empty()) return target;
  target.host_url = ormavel_remote_core::relay::host_url(test_relay, room, host_key);
  target.ca_file = environment("ORMAVEL_TEST_RELAY_CA");
#else
  target.host_url = ormavel_remote_core::relay::host_url(base_url(), room, host_key);
#endif
  return target;
}

// Returns only once the run is stopping, so it needs a thread that may block. Link keeps
// references to app and serve_peer, which must live at least until then.
void run(RemoteApp& app, const Run& run, const RelayTarget& target, const std::function<void(PeerLink)>& serve_peer,
         const RelayTimings& timings) {
  Link(app, run, target, serve_peer, timings).run();
}

}  // namespace ormavel::remote::relay
