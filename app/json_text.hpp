#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// JSON text written straight from the values, compact, as the dump and the page's
// reports use it: an object's members in the order of their keys' bytes, numbers in the
// shortest form that reads back to the same double ("12.0" for a whole one), strings
// escaped only where JSON requires it (quote, backslash, control characters) and
// otherwise left as their UTF-8.
std::string json_string(std::string_view text);
std::string json_number(double value);  // null where the value is not finite
std::string json_number(std::int64_t value);
std::string json_number(std::uint64_t value);
inline std::string json_number(int value) { return json_number(static_cast<std::int64_t>(value)); }
inline std::string json_bool(bool value) { return value ? "true" : "false"; }
inline std::string json_null() { return "null"; }

// An array of values, each already JSON text.
std::string json_array(const std::vector<std::string>& items);

// An object's members, each value already JSON text; the keys must differ, and outlive
// the object (literals, or names from the program's tables).
class JsonObject {
 public:
  JsonObject& add(std::string_view key, std::string value) {
    members_.emplace_back(key, std::move(value));
    return *this;
  }
  // The object's text, its members in the order of their keys.
  std::string text() const;

 private:
  std::vector<std::pair<std::string_view, std::string>> members_;
};

}  // namespace app
