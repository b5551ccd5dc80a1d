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
    if (control) {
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
