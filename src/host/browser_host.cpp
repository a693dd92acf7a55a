// The browser transport: the page over HTTP and the bridge over a WebSocket, both on 127.0.0.1 only.
// Beast lives in this file alone; everything it needs from the rest of the host is plain types.
#include <glib-unix.h>
#include <unistd.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>

#include "host/app_paths.h"
#include "host/browser_host_access.h"
#include "host/browser_host_windows.h"
#include "host/connection_gate.h"
#include "host/host_config.h"
#include "host/main_thread.h"
#include "host/restart_program.h"
#include "host/runtime.h"
#include "host/scoped_files.h"
#include "host/serve_handover.h"

namespace ormavel::host {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kHttpTimeout = 30s;
/// A connection that has not shown the token yet must be quick, and only so many may wait at once.
constexpr auto kUntrustedTimeout = 5s;
constexpr std::size_t kMaxUntrustedConnections = 64;
constexpr auto kAcceptRetryDelay = 100ms;
constexpr auto kCloseGrace = 2s;
constexpr std::size_t kMaxIncomingFrame = 16u << 20;
/// A client that stops reading is dropped once this much waits for it. A page never comes near
/// it: a session's output waits for the page's acknowledgements, so only calls' answers can pile up.
constexpr std::size_t kMaxQueuedBytes = 64u << 20;
/// How long a later launch waits for the running server to take its arguments.
constexpr auto kHandoverLimit = 10s;

constexpr auto kTuple = net::as_tuple(net::use_awaitable);

using Request = http::request<http::empty_body>;
using Response = http::response<http::string_body>;

/// The ordinary ways a connection ends; nothing worth a line on standard error.
bool ordinary_end(const beast::error_code& ec) {
  return ec == websocket::error::closed || ec == http::error::end_of_stream || ec == net::error::eof ||
         ec == net::error::operation_aborted || ec == net::error::connection_reset ||
         ec == net::error::broken_pipe || ec == net::error::not_connected || ec == beast::error::timeout ||
         ec == net::error::bad_descriptor;  // closed to make room before its first read
}

void report(std::string_view what, const beast::error_code& ec) {
  if (!ordinary_end(ec)) std::cerr << "[ormavel] " << what << ": " << ec.message() << '\n';
}

void report_failure(std::exception_ptr failure) {
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::cerr << "[ormavel] browser host task failed: " << e.what() << '\n';
  }
}

/// One bridge WebSocket. Writes go through a bounded queue on the connection's strand.
class BridgeConnection final : public PageConnection, public std::enable_shared_from_this<BridgeConnection> {
 public:
  explicit BridgeConnection(beast::tcp_stream stream) : ws_(std::move(stream)) {}

  websocket::stream<beast::tcp_stream>& socket() { return ws_; }

  void send(std::shared_ptr<const std::string> frame) override { queue({std::move(frame), false}); }
  void send_binary(std::shared_ptr<const std::string> frame) override { queue({std::move(frame), true}); }

  void close() override {
    net::dispatch(ws_.get_executor(), [self = shared_from_this()] { self->begin_close(); });
  }

  /// The read side has ended; nothing more goes out. On the strand.
  void finished() {
    state_ = State::closed;
    queue_.clear();
    queued_bytes_ = 0;
  }

 private:
  enum class State { open, draining, closed };
  struct Outgoing {
    std::shared_ptr<const std::string> bytes;
    bool binary;
  };

  void queue(Outgoing frame) {
    net::dispatch(ws_.get_executor(),
                  [self = shared_from_this(), frame = std::move(frame)]() mutable { self->enqueue(std::move(frame)); });
  }

  void enqueue(Outgoing frame) {
    if (state_ != State::open) return;
    queued_bytes_ += frame.bytes->size();
    if (queued_bytes_ > kMaxQueuedBytes) {
      std::cerr << "[ormavel] a page stopped reading its bridge; closing that connection\n";
      drop();
      return;
    }
    queue_.push_back(std::move(frame));
    if (!writing_) write_next();
  }

  void write_next() {
    if (queue_.empty()) {
      if (state_ == State::draining) send_close();
      return;
    }
    auto frame = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    ws_.binary(frame.binary);
    // The handler holds the frame: its bytes must outlive the write even if the queue is cleared.
    ws_.async_write(net::buffer(*frame.bytes), [self = shared_from_this(), bytes = frame.bytes](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (self->state_ == State::closed) return;
      self->queued_bytes_ -= bytes->size();
      if (ec) {
        report("bridge write", ec);
        self->drop();
        return;
      }
      self->write_next();
    });
  }

  void begin_close() {
    if (state_ != State::open) return;
    state_ = State::draining;
    if (!writing_) write_next();
  }

  void send_close() {
    state_ = State::closed;
    ws_.async_close(websocket::close_code::going_away, [self = shared_from_this()](beast::error_code ec) {
      if (ec) self->drop();
    });
  }

  /// Ends the connection at once; the pending read fails and the session ends.
  void drop() {
    finished();
    beast::get_lowest_layer(ws_).close();
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::deque<Outgoing> queue_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  State state_ = State::open;
};

struct Server {
  const AssetStore& assets;
  std::filesystem::path files;  // the user files the page may load
  BrowserWindows& windows;
  std::string token;
  std::uint16_t port;
  std::shared_ptr<ConnectionGate> untrusted = ConnectionGate::create(kMaxUntrustedConnections);
};

net::awaitable<void> run_bridge(std::shared_ptr<BridgeConnection> connection, Request request, std::string label,
                                std::string page, BrowserWindows& windows) {
  auto& ws = connection->socket();
  ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws.read_message_max(kMaxIncomingFrame);
  ws.text(true);
  // Whole messages: the default 4 KiB fragments cost a system call each on large terminal output.
  ws.auto_fragment(false);
  if (auto [ec] = co_await ws.async_accept(request, kTuple); ec) {
    report("bridge handshake", ec);
    co_return;
  }
  const auto id = windows.attach(std::move(label), std::move(page), connection);
  if (!id) {
    connection->close();
    co_return;
  }

  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, size] = co_await ws.async_read(buffer, kTuple);
    if (ec) {
      report("bridge read", ec);
      break;
    }
    if (ws.got_text()) windows.on_frame(*id, beast::buffers_to_string(buffer.data()));
    buffer.consume(size);
  }
  connection->finished();
  windows.detach(*id);
}

Response plain_response(const Request& request, http::status status, std::string_view text) {
  Response response{status, request.version()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = text;
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  return response;
}

Response asset_response(const Request& request, const Server& server) {
  if (request.method() != http::verb::get) {
    auto response = plain_response(request, http::status::method_not_allowed, "method not allowed\n");
    response.set(http::field::allow, "GET");
    return response;
  }
  // The user's own files go only to whoever holds this run's token.
  const bool user_file = request.target().starts_with(kFilesPrefix);
  if (user_file && !carries_token(request.target(), server.token))
    return plain_response(request, http::status::forbidden, "forbidden\n");
  auto asset = user_file ? find_scoped_file(request.target(), server.files) : server.assets.find(request.target());
  if (!asset) return plain_response(request, http::status::not_found, "not found\n");
  Response response{http::status::ok, request.version()};
  response.set(http::field::content_type, asset->mime_type);
  response.set(http::field::cache_control, "no-cache");
  response.set("X-Content-Type-Options", "nosniff");
  response.body() = std::move(asset->body);
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  return response;
}

net::awaitable<void> serve_connection(std::shared_ptr<beast::tcp_stream> shared_stream, Server& server,
                                      ConnectionGate::Ticket untrusted) {
  beast::tcp_stream& stream = *shared_stream;
  beast::flat_buffer buffer;
  const auto timeout = [&] { return untrusted ? kUntrustedTimeout : kHttpTimeout; };
  for (;;) {
    http::request_parser<http::empty_body> parser;
    stream.expires_after(timeout());
    if (auto [ec, size] = co_await http::async_read(stream, buffer, parser, kTuple); ec) {
      report("http read", ec);
      co_return;
    }
    Request request = parser.release();
    if (untrusted && carries_token(request.target(), server.token)) untrusted.release();

    if (websocket::is_upgrade(request)) {
      auto admission = admit_bridge(request.target(), request[http::field::origin], server.token, server.port);
      if (admission.verdict == BridgeAdmission::Verdict::admitted) {
        stream.expires_never();
        auto connection = std::make_shared<BridgeConnection>(std::move(stream));
        co_await run_bridge(std::move(connection), std::move(request), std::move(admission.label),
                            std::move(admission.page), server.windows);
        co_return;
      }
      const bool forbidden = admission.verdict == BridgeAdmission::Verdict::forbidden;
      auto refusal = plain_response(request, forbidden ? http::status::forbidden : http::status::not_found,
                                    forbidden ? "forbidden\n" : "not found\n");
      refusal.keep_alive(false);
      stream.expires_after(timeout());
      if (auto [ec, size] = co_await http::async_write(stream, refusal, kTuple); ec) report("http write", ec);
      break;
    }

    auto response = asset_response(request, server);
    stream.expires_after(timeout());
    if (auto [ec, size] = co_await http::async_write(stream, response, kTuple); ec) {
      report("http write", ec);
      co_return;
    }
    if (!response.keep_alive()) break;
  }
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

net::awaitable<void> accept_connections(tcp::acceptor& acceptor, net::io_context& io, Server& server) {
  net::steady_timer backoff(acceptor.get_executor());
  for (;;) {
    // Each connection gets its own strand, so connections run in parallel on the workers.
    auto [ec, socket] = co_await acceptor.async_accept(net::make_strand(io), kTuple);
    if (ec == net::error::operation_aborted || !acceptor.is_open()) co_return;
    if (ec) {
      // Out of descriptors and the like: wait a moment instead of spinning.
      report("accept", ec);
      backoff.expires_after(kAcceptRetryDelay);
      co_await backoff.async_wait(kTuple);
      continue;
    }
    // Keys and their echoes are tiny frames: sent at once, never held back waiting for an
    // acknowledgement of the previous one.
    beast::error_code no_delay;
    socket.set_option(tcp::no_delay(true), no_delay);
    auto executor = socket.get_executor();
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    // Too many connections wait without the token: the one that has waited longest makes room.
    // It is closed on its own strand, unless it has ended meanwhile.
    auto ticket = server.untrusted->admit([executor, waiting = std::weak_ptr(stream)] {
      net::post(executor, [waiting] {
        if (auto stream = waiting.lock()) stream->close();
      });
    });
    net::co_spawn(executor, serve_connection(std::move(stream), server, std::move(ticket)), report_failure);
  }
}

/// Listens on 127.0.0.1 only; port 0 picks a free one.
std::optional<std::string> listen_on(tcp::acceptor& acceptor, std::uint16_t port) {
  beast::error_code ec;
  const tcp::endpoint endpoint(net::ip::address_v4::loopback(), port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + ec.message();
  return std::nullopt;
}

/// Holds the default GLib main context for this thread, so that work posted from other threads
/// always waits for the loop instead of running on the posting thread before or after it.
class MainContextOwnership {
 public:
  MainContextOwnership() : owned_(g_main_context_acquire(nullptr)) {}
  ~MainContextOwnership() {
    if (owned_) g_main_context_release(nullptr);
  }
  MainContextOwnership(const MainContextOwnership&) = delete;
  MainContextOwnership& operator=(const MainContextOwnership&) = delete;
  [[nodiscard]] bool owned() const { return owned_; }

 private:
  bool owned_;
};

/// While the loop runs: SIGINT ends it (with status 0); SIGTERM is an exit request, held like any
/// other while shells run programs and a page can ask the user.
class StopSignals {
 public:
  StopSignals(GMainLoop* loop, WindowHost& windows)
      : sources_{g_unix_signal_add(SIGINT, quit, loop), g_unix_signal_add(SIGTERM, request_exit, &windows)} {}
  ~StopSignals() {
    for (guint id : sources_) g_source_remove(id);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static gboolean quit(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
  }
  static gboolean request_exit(gpointer windows) {
    static_cast<WindowHost*>(windows)->request_exit(0);
    return G_SOURCE_CONTINUE;
  }
  guint sources_[2];
};

/// Runs fn once the loop runs (post_to_main would run it at once on this thread); never after this is gone.
class WhenLoopRuns {
 public:
  explicit WhenLoopRuns(std::function<void()> fn) : fn_(std::move(fn)), source_(g_idle_source_new()) {
    g_source_set_callback(source_, run, this, nullptr);
    g_source_attach(source_, nullptr);
  }
  ~WhenLoopRuns() {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  WhenLoopRuns(const WhenLoopRuns&) = delete;
  WhenLoopRuns& operator=(const WhenLoopRuns&) = delete;

 private:
  static gboolean run(gpointer self) {
    static_cast<WhenLoopRuns*>(self)->fn_();
    return G_SOURCE_REMOVE;
  }
  std::function<void()> fn_;
  GSource* source_;
};

struct LoopDeleter {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

struct RunOutcome {
  int code = 0;
  bool restart = false;
  std::uint16_t port = 0;
};

std::optional<RunOutcome> serve(HostConfig& config, std::uint16_t port, bool strict_port, const std::string& token,
                                base::OwnedFd handover_listener) {
  std::unique_ptr<GMainLoop, LoopDeleter> loop(g_main_loop_new(nullptr, FALSE));
  // Declared before the runtime: connections still pending when it stops must find it alive.
  std::optional<BrowserWindows> windows;
  std::optional<Runtime> own_runtime;
  Runtime& runtime = config.runtime ? *config.runtime : own_runtime.emplace();
  tcp::acceptor acceptor(net::make_strand(runtime.io()));
  if (auto error = listen_on(acceptor, port)) {
    std::cerr << "[ormavel] " << *error << '\n';
    if (strict_port || port == 0) return std::nullopt;
    // The usual port is taken (another run, another program): any free one serves, without the
    // page storage kept under the usual address.
    beast::error_code ignored;
    acceptor.close(ignored);
    if (auto again = listen_on(acceptor, 0)) {
      std::cerr << "[ormavel] " << *again << '\n';
      return std::nullopt;
    }
  }
  port = acceptor.local_endpoint().port();
  windows.emplace(config, loop.get(), port, token);
  Server server{config.assets, resolve_files_scope(config.context.asset_scope), *windows, token, port};
  net::co_spawn(acceptor.get_executor(), accept_connections(acceptor, runtime.io(), server), report_failure);
  const std::string address = page_url(port, token, "main");
  // A later launch's arguments take the desktop's road: its folder opens in the focused page.
  std::optional<HandoverListener> handover;
  if (handover_listener) {
    handover.emplace(runtime.io(), std::move(handover_listener), [&config, &windows, address](std::vector<std::string> args) {
      post_to_main([&config, &windows, args = std::move(args)]() mutable {
        if (config.on_second_instance) config.on_second_instance(*windows, std::move(args));
      });
      return address;
    });
  }

  {
    // Before the address goes out: whoever reads it may send SIGTERM at once.
    StopSignals signals(loop.get(), *windows);
    std::cout << "[ormavel] serving " << address << std::endl;
    WhenLoopRuns ready([&] {
      if (config.on_ready) config.on_ready(*windows);
    });
    g_main_loop_run(loop.get());
  }
  if (config.on_loop_ended) config.on_loop_ended();

  handover.reset();
  net::post(acceptor.get_executor(), [&acceptor] {
    beast::error_code ignored;
    acceptor.close(ignored);
  });
  windows->shut_down(kCloseGrace);
  runtime.stop();
  return RunOutcome{windows->exit_code(), windows->restart_requested(), port};
}

/// Starts this program again with the arguments it was started with, on the same address, so the
/// open pages come back to it; returns only on failure.
int restart_self(const RestartAddress& address) {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    const auto end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::cout.flush();
  ::setenv(kRestartAddressVariable, format_restart_address(address).c_str(), 1);
  // Nothing of this run goes over to the next: a page connection still open in the new process
  // would keep its page from noticing the restart and coming back.
  exec_restart(argv.data());
  std::cerr << "[ormavel] restart failed: " << std::strerror(errno) << '\n';
  return 1;
}

}  // namespace

int run_browser(HostConfig& config, const std::vector<std::string>& args, std::uint16_t port, bool strict_port) {
  bind_main_thread();
  MainContextOwnership ownership;
  if (!ownership.owned()) {
    std::cerr << "[ormavel] the main loop is owned by another thread\n";
    return 1;
  }
  // A restarted run serves where the last one did, when that port is still free. Taken out of the
  // environment before anything starts that would inherit it.
  const char* kept_text = std::getenv(kRestartAddressVariable);
  const auto kept = parse_restart_address(kept_text ? kept_text : "");
  ::unsetenv(kRestartAddressVariable);
  if (kept) {
    port = kept->port;
    strict_port = false;
  }
  const std::string token = kept ? kept->token : new_bridge_token();
  if (token.empty()) {
    std::cerr << "[ormavel] no secure random source for the page token\n";
    return 1;
  }
  auto claim = hand_over_or_claim(handover_socket_path(app_runtime_dir(), app_data_dir()), args, kHandoverLimit);
  if (const auto* handed = std::get_if<HandedOver>(&claim)) {
    std::cout << "[ormavel] already serving " << handed->address << std::endl;
    return 0;
  }
  if (const auto* silent = std::get_if<NoAnswer>(&claim)) {
    std::cerr << "[ormavel] a server for these folders runs but does not answer: " << silent->reason << '\n';
    return 1;
  }
  auto& claimed = std::get<Claimed>(claim);
  if (!claimed.listener) std::cerr << "[ormavel] later launches cannot hand over to this run: " << claimed.problem << '\n';
  auto outcome = serve(config, port, strict_port, token, std::move(claimed.listener));
  if (!outcome) return 1;
  if (outcome->restart) return restart_self({outcome->port, token});
  return outcome->code;
}

}  // namespace ormavel::host
