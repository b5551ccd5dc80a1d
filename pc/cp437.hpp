#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The Unicode character that code page 437 shows for a character code (0 shows as a blank
// space, 1-31 and 127 as their graphic symbols, e.g. 1 -> U+263A, 127 -> U+2302).
char32_t cp437_to_unicode(std::uint8_t code);

// The code page 437 code of a Unicode character, if the code page has it; ASCII 32-126
// map to themselves. U+0000 gives 0 and U+00A0 (no-break space) gives 255. A few look-alike
// characters that are commonly typed for the Greek-style glyphs are accepted too: U+03B2
// (beta) gives 0xE1, U+03BC (mu) gives 0xE6 and U+2126 (ohm sign) gives 0xEA.
std::optional<std::uint8_t> unicode_to_cp437(char32_t c);

// UTF-8 encoding of one character, for the terminal. A surrogate or a value above U+10FFFF
// is not a character and is encoded as U+FFFD.
std::string utf8_encode(char32_t c);

// The UTF-8 character at the front of `text` (which is not empty), for a reader whose bytes
// may still be coming: a character and its length in bytes; bytes that are no character
// (a byte that starts none, a sequence cut short by another byte, an overlong form, a
// surrogate or a value past U+10FFFF) and how many of them to pass over, at least one; or
// a sequence that the bytes so far start but do not finish.
struct Utf8Read {
  enum class Kind { character, invalid, unfinished };
  Kind kind = Kind::invalid;
  std::size_t length = 1;
  char32_t character = 0;
};
Utf8Read read_utf8(std::string_view text);

// Decodes the UTF-8 character at the front of `text` (which is not empty) into `c`;
// returns its length in bytes, or 0 when the bytes there are no whole UTF-8 character.
std::size_t decode_utf8(std::string_view text, char32_t& c);

}  // namespace pc
