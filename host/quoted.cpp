#include "host/quoted.hpp"

#include <array>

#include "pc/cp437.hpp"

namespace host {
namespace {

// Characters shown of a long text before the ellipsis; an escape counts as its characters.
constexpr std::size_t kShownCharacters = 64;

std::string escaped_byte(unsigned char byte) {
  switch (byte) {
    case 0x07: return "\\a";
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0B: return "\\v";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    case 0x1B: return "\\e";
    case '\\': return "\\\\";
    default: break;
  }
  constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                      '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  return std::string{'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

// Characters that print nothing but change how the text around them is shown: those that
// reorder it (the bidirectional marks, embeddings, overrides and isolates, which can make a
// name read as another) and those that end a line or a paragraph.
bool reorders_or_breaks(char32_t character) {
  return character == 0x061C || character == 0x200E || character == 0x200F ||
         (character >= 0x2028 && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

// A character by its code point, as \u202E.
std::string escaped_character(char32_t character) {
  constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                      '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string escape = "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    escape += kHex[(character >> shift) & 0xF];
  return escape;
}

// Appends `text` to `shown` with its control bytes escaped, stopping with "..." once
// `limit` characters are shown.
void append_escaped(std::string& shown, std::string_view text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (characters >= limit) {
      shown += "...";
      return;
    }
    char32_t character = 0;
    const std::size_t length = pc::decode_utf8(text.substr(at), character);
    // C0 controls, DEL and the C1 controls (U+0080-U+009F) can all start terminal commands.
    const bool control = length == 0 || character < 0x20 || character == '\\' ||
                         (character >= 0x7F && character <= 0x9F);
    if (!control && reorders_or_breaks(character)) {
      const std::string escape = escaped_character(character);
      shown += escape;
      characters += escape.size();
      at += length;
    } else if (control) {
      // A control character's bytes one by one; a byte that starts no character alone.
      const std::size_t bytes = length == 0 ? 1 : length;
      std::string escape;
      for (std::size_t i = 0; i < bytes; ++i)
        escape += escaped_byte(static_cast<unsigned char>(text[at + i]));
      shown += escape;
      characters += escape.size();
      at += bytes;
    } else {
      shown.append(text.substr(at, length));
      characters += 1;
      at += length;
    }
  }
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string shown = "'";
  append_escaped(shown, text, kShownCharacters);
  shown += '\'';
  return shown;
}

std::string escaped(std::string_view text) {
  std::string shown;
  append_escaped(shown, text, std::string_view::npos);
  return shown;
}

}  // namespace host
