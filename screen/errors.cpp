// Run-time errors: the report on the screen, then the end of the run.

#include <cstdint>
#include <string_view>
#include <utility>

#include "screen/screen.hpp"

namespace screen {
namespace {

// Where the program's code lies: the same for every report of a run.
constexpr std::uint16_t kCodeSegment = 0x0B3C;

std::string_view message_of(ErrorCode code) {
  switch (code) {
    case ErrorCode::illegal_function_call:
      return "Illegal function call";
    case ErrorCode::overflow:
      return "Overflow";
  }
  return "Unprintable error";
}

// A fixed offset for each calling place: a hash of its file name, line and column (two
// calls on one line are two places), folded to 16 bits.
std::uint16_t offset_of(const CallPlace& where) {
  std::uint32_t hash = 2166136261u;
  const std::string_view file = where.file_name();
  const auto slash = file.find_last_of('/');
  for (const char c : slash == std::string_view::npos ? file : file.substr(slash + 1)) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  hash = (hash ^ where.line()) * 16777619u;
  hash = (hash ^ where.column()) * 16777619u;
  return static_cast<std::uint16_t>(hash ^ (hash >> 16));
}

// A 16-bit value as four hexadecimal digits, capitals: "0B3C".
void append_hex_word(Text& text, std::uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4)
    text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

void Screen::raise_error(ErrorCode code, Where where) {
  Text report(message_of(code));
  report += " at address ";
  append_hex_word(report, kCodeSegment);
  report += ':';
  append_hex_word(report, offset_of(where));
  put_char('\r');
  for (const char c : report)
    put_char(static_cast<std::uint8_t>(c));
  put_char('\r');
  // Moved, so that the text is the screen's when the run halts.
  run_.report = std::move(report);
  finish_run(EndKind::error);
}

}  // namespace screen
