/*
 * Builds JSON by joining strings: the scalar functions make the text of single values, and
 * json_array and JsonObject::text put such texts together. Item and member values are inserted as
 * they are, neither checked nor escaped, so a plain string must pass through json_string first;
 * keys are escaped here.
 */
#include "app/json_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

// The JSON library's shortest round-trip formatting of doubles, on its own: the dump's
// numbers read as the library itself would write them, without the rest of the library.
#include <nlohmann/detail/conversions/to_chars.hpp>

namespace app {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

template <typename Integer>
std::string integer_text(Integer value) {
  // The longest 64-bit values take 20 characters, sign included, so the conversion cannot run out
  // of room and its error code needs no check.
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHexDigits[static_cast<unsigned char>(c) >> 4];
          out += kHexDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string json_number(double value) {
  // JSON has no infinity or NaN, and the library's conversion takes finite values only.
  if (!std::isfinite(value)) return json_null();
  std::array<char, 64> buffer{};
  char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
}

std::string json_number(std::int64_t value) { return integer_text(value); }
std::string json_number(std::uint64_t value) { return integer_text(value); }

std::string json_array(const std::vector<std::string>& items) {
  // Two brackets, and a comma for each item, one more than needed: items "1" and "22" reserve 7
  // for the 6 characters of [1,22].
  std::size_t size = 2;
  for (const std::string& item : items)
    size += item.size() + 1;
  std::string out;
  out.reserve(size);
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += items[i];
  }
  out += ']';
  return out;
}

std::string JsonObject::text() const {
  // Pointers are sorted rather than members, which leaves this const object as it is and moves no
  // strings.
  std::vector<const std::pair<std::string_view, std::string>*> sorted;
  sorted.reserve(members_.size());
  for (const auto& member : members_)
    sorted.push_back(&member);
  // A few dozen members at most: sorted by insertion, in little code.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    for (std::size_t j = i; j > 0 && sorted[j]->first < sorted[j - 1]->first; --j)
      std::swap(sorted[j], sorted[j - 1]);
  }
  std::string out = "{";
  for (const auto* member : sorted) {
    // Only the opening brace is there before the first member, so that one gets no comma; without
    // members the result is {}.
    if (out.size() > 1) out += ',';
    out += json_string(member->first);
    out += ':';
    out += member->second;
  }
  out += '}';
  return out;
}

}  // namespace app
