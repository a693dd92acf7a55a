#pragma once
// Conversion of one command argument from the page's JSON object to a C++ parameter.
// Each reader either fills the value or explains why it cannot, so a bad call is refused
// with a message instead of reaching a command body.
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace ormavel::core {

using Json = nlohmann::json;

template <typename T>
struct ArgReader;  // static bool read(const Json* value, T& out, std::string& why); value is null when the key is absent

namespace detail {
inline std::string describe(const Json* v) {
  if (!v) return "nothing";
  std::string text = v->dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

template <typename U>
bool read_unsigned(const Json* v, U& out, std::string& why) {
  constexpr auto max = std::numeric_limits<U>::max();
  // nlohmann keeps positive numbers as signed or unsigned depending on their origin.
  std::optional<std::uint64_t> n;
  if (v && v->is_number_unsigned()) n = v->get<std::uint64_t>();
  else if (v && v->is_number_integer() && v->get<std::int64_t>() >= 0) n = static_cast<std::uint64_t>(v->get<std::int64_t>());
  if (n && *n <= max) {
    out = static_cast<U>(*n);
    return true;
  }
  why = "expected an integer from 0 to " + std::to_string(max) + ", got " + describe(v);
  return false;
}
}  // namespace detail

template <>
struct ArgReader<std::string> {
  static bool read(const Json* v, std::string& out, std::string& why) {
    if (v && v->is_string()) return out = v->get<std::string>(), true;
    why = "expected a string, got " + detail::describe(v);
    return false;
  }
};

template <>
struct ArgReader<bool> {
  static bool read(const Json* v, bool& out, std::string& why) {
    if (v && v->is_boolean()) return out = v->get<bool>(), true;
    why = "expected true or false, got " + detail::describe(v);
    return false;
  }
};

template <>
struct ArgReader<std::uint16_t> {
  static bool read(const Json* v, std::uint16_t& out, std::string& why) { return detail::read_unsigned(v, out, why); }
};
template <>
struct ArgReader<std::uint32_t> {
  static bool read(const Json* v, std::uint32_t& out, std::string& why) { return detail::read_unsigned(v, out, why); }
};
template <>
struct ArgReader<std::uint64_t> {
  static bool read(const Json* v, std::uint64_t& out, std::string& why) { return detail::read_unsigned(v, out, why); }
};

template <>
struct ArgReader<double> {
  static bool read(const Json* v, double& out, std::string& why) {
    if (v && v->is_number()) return out = v->get<double>(), true;
    why = "expected a number, got " + detail::describe(v);
    return false;
  }
};

/// Any JSON value, null included; only a missing key is refused.
template <>
struct ArgReader<Json> {
  static bool read(const Json* v, Json& out, std::string& why) {
    if (v) return out = *v, true;
    why = "expected a value, got nothing";
    return false;
  }
};

/// Optional parameters: a missing key or null is none.
template <typename T>
struct ArgReader<std::optional<T>> {
  static bool read(const Json* v, std::optional<T>& out, std::string& why) {
    if (!v || v->is_null()) return out.reset(), true;
    T value{};
    if (!ArgReader<T>::read(v, value, why)) return false;
    out = std::move(value);
    return true;
  }
};

/// Lists of texts, or of records that nlohmann can read.
template <typename T>
struct ArgReader<std::vector<T>> {
  static bool read(const Json* v, std::vector<T>& out, std::string& why) {
    if (!v || !v->is_array()) {
      why = "expected a list, got " + detail::describe(v);
      return false;
    }
    out.clear();
    for (std::size_t i = 0; i < v->size(); ++i) {
      T item{};
      if constexpr (requires(std::string& w) { ArgReader<T>::read(v, item, w); }) {
        if (!ArgReader<T>::read(&(*v)[i], item, why)) return why = "item " + std::to_string(i) + ": " + why, false;
      } else {
        if (!(*v)[i].is_object()) return why = "item " + std::to_string(i) + ": expected an object", false;
        try {
          item = (*v)[i].get<T>();
        } catch (const Json::exception& e) {
          return why = "item " + std::to_string(i) + ": " + e.what(), false;
        }
      }
      out.push_back(std::move(item));
    }
    return true;
  }
};

/// An object whose values are texts.
template <>
struct ArgReader<std::map<std::string, std::string>> {
  static bool read(const Json* v, std::map<std::string, std::string>& out, std::string& why) {
    if (!v || !v->is_object()) {
      why = "expected an object of strings, got " + detail::describe(v);
      return false;
    }
    out.clear();
    for (const auto& [key, value] : v->items()) {
      if (!value.is_string()) return why = "value of " + key + ": expected a string", false;
      out.emplace(key, value.get<std::string>());
    }
    return true;
  }
};

}  // namespace ormavel::core
