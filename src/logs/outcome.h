#pragma once
// A value, or the message that says why there is none: what the store functions hand back.
#include <optional>
#include <string>
#include <utility>

namespace ormavel::logs {

template <class T>
class [[nodiscard]] Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: a plain value is a success
  static Outcome fail(std::string message) {
    Outcome o;
    o.error_ = std::move(message);
    return o;
  }
  [[nodiscard]] bool ok() const { return value_.has_value(); }
  [[nodiscard]] T& value() { return *value_; }
  [[nodiscard]] const T& value() const { return *value_; }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

/// What a function without a result returns: nothing, or the message of its failure.
using Failure = std::optional<std::string>;

}  // namespace ormavel::logs
