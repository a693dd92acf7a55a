#pragma once
// What crosses between the page and the core, whichever transport carries it:
// a named command with one JSON argument object, answered once by a value or a message,
// and events named "area://name" sent to one window label or to all.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ormavel::host {

using Json = nlohmann::json;

/// Settles the page's promise exactly once; later calls are ignored, so a handler
/// that fails after answering cannot answer twice.
class Responder {
 public:
  /// ok == true: value is the result; ok == false: value is the message string.
  using Settle = std::function<void(bool ok, Json value)>;

  Responder() = default;
  explicit Responder(Settle settle);

  void resolve(Json value) const;
  void reject(std::string message) const;
  [[nodiscard]] bool settled() const;

 private:
  struct State {
    Settle settle;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<State> state_;
};

/// One call from the page.
struct Invoke {
  std::string command;
  Json args;           ///< always an object; empty for commands without arguments
  std::string window;  ///< label of the calling window
  Responder responder;
};

/// Where events go. Safe to call from any thread.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  virtual void emit_all(std::string_view event, const Json& payload) = 0;
  /// One batch of a session's terminal output for the window's page: the event "pty://output"
  /// {id, data}. `page` is the page instance that owns the session, where a window may show
  /// several ("" for every page of the window); a host with one page per window ignores it.
  /// A transport may carry it in a cheaper form (raw bytes) as long as the page's listener gets
  /// the same event; this default sends the data as padded base64 text to the whole window.
  virtual void send_output(std::string_view label, std::string_view page, std::uint32_t id,
                           std::span<const std::uint8_t> bytes);
};

}  // namespace ormavel::host
