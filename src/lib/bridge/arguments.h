#pragma once
// The one reader of a command's arguments. Values convert through
// nlohmann-json's own conversions, after a check that the JSON value is of the
// kind the handler asks for: a number is no text, true is no 1, and 2.5 or -1
// is no resource id. Every command refuses a missing or mistyped argument with
// the same text:
//   invalid args `<key>` for command `<command>`: expected <what>
// where a key inside an object argument reads "<object>.<key>".

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"

namespace sorv::bridge {

// What a JSON value must be to become a T, and how an error names it.
template <class T, class = void>
struct ArgumentKind;

template <>
struct ArgumentKind<nlohmann::json> {
  static bool fits(const nlohmann::json&) { return true; }
  static std::string what() { return "a value"; }
  static std::string many() { return "values"; }
};

template <>
struct ArgumentKind<std::string> {
  static bool fits(const nlohmann::json& value) { return value.is_string(); }
  static std::string what() { return "a text"; }
  static std::string many() { return "texts"; }
};

template <>
struct ArgumentKind<bool> {
  static bool fits(const nlohmann::json& value) { return value.is_boolean(); }
  static std::string what() { return "a boolean"; }
  static std::string many() { return "booleans"; }
};

// Whole numbers, within the range of T. A whole number written with a
// fraction part (3.0) counts; one that loses anything to T does not.
template <class T>
struct ArgumentKind<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool fits(const nlohmann::json& value) {
    using Limits = std::numeric_limits<T>;
    if (value.is_number_unsigned())
      return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    if (value.is_number_integer()) {
      const auto n = value.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>)
        return n >= 0 && static_cast<std::uint64_t>(n) <= static_cast<std::uint64_t>(Limits::max());
      else
        return n >= static_cast<std::int64_t>(Limits::min()) && n <= static_cast<std::int64_t>(Limits::max());
    }
    if (value.is_number_float()) {
      const double n = value.get<double>();
      // The upper bound is exclusive: the largest values of 64-bit types are
      // not doubles, and the double next to them is already out of range.
      return std::isfinite(n) && std::floor(n) == n && n >= static_cast<double>(Limits::min()) &&
             n < std::ldexp(1.0, Limits::digits);
    }
    return false;
  }
  static std::string what() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "a byte";
    return std::is_unsigned_v<T> ? "a whole number of at least 0" : "a whole number";
  }
  static std::string many() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "bytes";
    return std::is_unsigned_v<T> ? "whole numbers of at least 0" : "whole numbers";
  }
};

template <>
struct ArgumentKind<double> {
  static bool fits(const nlohmann::json& value) { return value.is_number(); }
  static std::string what() { return "a number"; }
  static std::string many() { return "numbers"; }
};

template <class T>
struct ArgumentKind<std::vector<T>> {
  static bool fits(const nlohmann::json& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value)
      if (!ArgumentKind<T>::fits(item)) return false;
    return true;
  }
  static std::string what() { return "an array of " + ArgumentKind<T>::many(); }
  static std::string many() { return "arrays of " + ArgumentKind<T>::many(); }
};

template <class A, class B>
struct ArgumentKind<std::pair<A, B>> {
  static bool fits(const nlohmann::json& value) {
    return value.is_array() && value.size() == 2 && ArgumentKind<A>::fits(value[0]) &&
           ArgumentKind<B>::fits(value[1]);
  }
  static std::string what() {
    return "a pair [" + ArgumentKind<A>::what() + ", " + ArgumentKind<B>::what() + "]";
  }
  static std::string many() {
    return "pairs [" + ArgumentKind<A>::what() + ", " + ArgumentKind<B>::what() + "]";
  }
};

template <class T>
struct ArgumentKind<std::map<std::string, T>> {
  static bool fits(const nlohmann::json& value) {
    if (!value.is_object()) return false;
    for (const auto& item : value)
      if (!ArgumentKind<T>::fits(item)) return false;
    return true;
  }
  static std::string what() { return "an object of " + ArgumentKind<T>::many(); }
  static std::string many() { return "objects of " + ArgumentKind<T>::many(); }
};

// The arguments of one call (an object), or one object argument inside them.
// Holds a reference: it must not outlive the call's arguments.
class Arguments {
 public:
  Arguments(const nlohmann::json& value, std::string_view command, std::string prefix = {})
      : value_(value), command_(command), prefix_(std::move(prefix)) {}

  // The argument itself; nothing when it is absent or null.
  const nlohmann::json* find(std::string_view key) const {
    if (!value_.is_object()) return nullptr;
    auto found = value_.find(key);
    return found == value_.end() || found->is_null() ? nullptr : &*found;
  }
  bool has(std::string_view key) const { return find(key) != nullptr; }

  // A required argument: absent, null or of another kind is refused.
  template <class T>
  Result<T> get(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !ArgumentKind<T>::fits(*value)) return invalid(key, ArgumentKind<T>::what());
    return value->get<T>();
  }

  // An optional argument: absent or null gives nothing; another kind is refused.
  template <class T>
  Result<std::optional<T>> optional(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) return std::optional<T>();
    if (!ArgumentKind<T>::fits(*value)) return invalid(key, ArgumentKind<T>::what());
    return std::optional<T>(value->get<T>());
  }

  // An optional argument with the value it has when absent or null.
  template <class T>
  Result<T> get_or(std::string_view key, T fallback) const {
    auto given = optional<T>(key);
    if (!given) return given.error();
    return given.value() ? std::move(*given.value()) : std::move(fallback);
  }

  // An object argument, read with the same rules.
  Result<Arguments> object(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr || !value->is_object()) return invalid(key, "an object");
    return Arguments(*value, command_, qualified(key));
  }
  // Absent or null reads as an empty object.
  Result<Arguments> object_or_empty(std::string_view key) const {
    if (!has(key)) return Arguments(empty_object(), command_, qualified(key));
    return object(key);
  }

  // The refusal of the argument `key`, for checks that go beyond its kind.
  Error invalid(std::string_view key, std::string_view expected) const {
    return make_error("invalid args `" + qualified(key) + "` for command `" + std::string(command_) +
                      "`: expected " + std::string(expected));
  }

 private:
  std::string qualified(std::string_view key) const {
    return prefix_.empty() ? std::string(key) : prefix_ + "." + std::string(key);
  }
  static const nlohmann::json& empty_object() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
  }

  const nlohmann::json& value_;
  std::string_view command_;
  std::string prefix_;
};

}  // namespace sorv::bridge
