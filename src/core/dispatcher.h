#pragma once
// Dispatch of the application's own commands: match the name, convert each argument in the
// body's order, run the body inline (sync) or on the runtime (async), answer exactly once.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/command_args.h"
#include "core/managed_state.h"
#include "host/bridge.h"
#include "host/runtime.h"
#include "host/window_host.h"

namespace ormavel::core {

/// What a body gets besides its arguments: the calling window, the managed state, the windows.
struct CallContext {
  std::string window;
  ManagedState& state;
  host::WindowHost& windows;
};

/// A body's answer: a JSON value, or a message that rejects the call.
class CommandResult {
 public:
  CommandResult(Json value = nullptr) : ok_(true), value_(std::move(value)) {}  // NOLINT: implicit by design
  CommandResult(std::nullptr_t) : CommandResult(Json()) {}                      // NOLINT: a body's null answer
  static CommandResult fail(std::string message) {
    CommandResult r;
    r.ok_ = false;
    r.value_ = std::move(message);
    return r;
  }
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const Json& value() const { return value_; }
  /// Hands the value over without a copy (an exported log may be large).
  void answer(const host::Responder& responder) && {
    if (ok_) responder.resolve(std::move(value_));
    else responder.reject(std::move(value_.get_ref<std::string&>()));
  }

 private:
  bool ok_ = true;
  Json value_;
};

class Dispatcher {
 public:
  Dispatcher(ManagedState& state, host::Runtime& runtime) : state_(state), runtime_(runtime) {}

  /// Registers a command that runs inline on the calling (main) thread.
  template <typename... Args, typename Fn>
  void add_sync(std::string name, std::array<const char*, sizeof...(Args)> keys, Fn body) {
    table_[name] = Entry{false, make_runner<Args...>(name, keys, answering(std::move(body)))};
  }

  /// Registers a command whose conversion and body run as a task of the runtime.
  template <typename... Args, typename Fn>
  void add_async(std::string name, std::array<const char*, sizeof...(Args)> keys, Fn body) {
    table_[name] = Entry{true, make_runner<Args...>(name, keys, answering(std::move(body)))};
  }

  /// Registers a command that answers later: its body runs as a task of the runtime with the
  /// call's responder, starts the work and returns; the work answers through the responder when
  /// it ends, so a long wait (a network request) holds no worker of the runtime.
  template <typename... Args, typename Fn>
  void add_deferred(std::string name, std::array<const char*, sizeof...(Args)> keys, Fn body) {
    table_[name] = Entry{true, make_runner<Args...>(name, keys, std::move(body))};
  }

  /// Handles one call; false when the name is not a command of the table.
  bool dispatch(host::Invoke& inv, host::WindowHost& windows);

  [[nodiscard]] bool has(std::string_view name) const { return table_.contains(std::string(name)); }
  [[nodiscard]] std::size_t size() const { return table_.size(); }

 private:
  using Runner = std::function<void(CallContext&, const Json& args, const host::Responder&)>;
  struct Entry {
    bool async = false;
    Runner run;
  };

  /// A body that returns its answer, as a body that is handed the responder.
  template <typename Fn>
  static auto answering(Fn body) {
    return [body = std::move(body)](CallContext& ctx, const host::Responder& responder, auto&&... v) {
      CommandResult(body(ctx, std::forward<decltype(v)>(v)...)).answer(responder);
    };
  }

  template <typename... Args, typename Fn>
  static Runner make_runner(std::string name, std::array<const char*, sizeof...(Args)> keys, Fn body) {
    return [name, keys, body = std::move(body)](CallContext& ctx, const Json& args, const host::Responder& responder) {
      std::tuple<Args...> values;
      std::string failure;
      const bool converted = convert_all(args, keys, values, name, failure, std::index_sequence_for<Args...>{});
      if (!converted) return responder.reject(failure);
      std::apply([&](auto&... v) { body(ctx, responder, std::move(v)...); }, values);
    };
  }

  template <typename Tuple, std::size_t N, std::size_t... I>
  static bool convert_all(const Json& args, const std::array<const char*, N>& keys, Tuple& values,
                          const std::string& command, std::string& failure, std::index_sequence<I...>) {
    // Stops at the first argument that fails, in the body's parameter order.
    return (convert_one(args, keys[I], std::get<I>(values), command, failure) && ...);
  }

  template <typename T>
  static bool convert_one(const Json& args, const char* key, T& out, const std::string& command,
                          std::string& failure) {
    auto it = args.find(key);
    const Json* value = it == args.end() ? nullptr : &*it;
    std::string why;
    if (ArgReader<T>::read(value, out, why)) return true;
    failure = "command " + command + ": argument " + key + ": " + why;
    return false;
  }

  ManagedState& state_;
  host::Runtime& runtime_;
  std::unordered_map<std::string, Entry> table_;
};

}  // namespace ormavel::core
