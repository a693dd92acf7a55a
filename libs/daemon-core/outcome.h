#pragma once
// A value or the message that says why there is none; what the protocol functions return.
#include <string>
#include <utility>
#include <variant>

namespace ormavel::daemon_core {

template <class T>
class [[nodiscard]] Outcome {
 public:
  static Outcome success(T value) { return Outcome(std::in_place_index<0>, std::move(value)); }
  static Outcome failure(std::string message) { return Outcome(std::in_place_index<1>, std::move(message)); }

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(state_); }

 private:
  template <std::size_t I, class V>
  Outcome(std::in_place_index_t<I> which, V&& v) : state_(which, std::forward<V>(v)) {}
  std::variant<T, std::string> state_;
};

}  // namespace ormavel::daemon_core
