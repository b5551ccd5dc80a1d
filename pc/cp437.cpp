#include "pc/cp437.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace pc {
namespace {

// The code page, sixteen codes a line. Code 0 is shown as a blank space.
// clang-format off
constexpr std::array<std::u32string_view, 16> kRows = {
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼",  // 0x00
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  // 0x10
    U" !\"#$%&'()*+,-./",  // 0x20
    U"0123456789:;<=>?",   // 0x30
    U"@ABCDEFGHIJKLMNO",   // 0x40
    U"PQRSTUVWXYZ[\\]^_",  // 0x50
    U"`abcdefghijklmno",   // 0x60
    U"pqrstuvwxyz{|}~⌂",   // 0x70
    U"ÇüéâäàåçêëèïîìÄÅ",   // 0x80
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",   // 0x90
    U"áíóúñÑªº¿⌐¬½¼¡«»",   // 0xA0
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",   // 0xB0
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧",   // 0xC0
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",   // 0xD0
    U"αßΓπΣσµτΦΘΩδ∞φε∩",   // 0xE0
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",  // 0xF0: the last one is a no-break space
};
// clang-format on

constexpr std::array<char32_t, 256> build_table() {
  std::array<char32_t, 256> table{};
  std::size_t code = 0;
  for (std::u32string_view row : kRows) {
    if (row.size() != 16) throw "each line of the code page holds sixteen characters";
    for (char32_t c : row)
      table[code++] = c;
  }
  return table;
}

constexpr std::array<char32_t, 256> kToUnicode = build_table();

using Entry = std::pair<char32_t, std::uint8_t>;

// Every shown character with its code, sorted by character, for the reverse look-up.
// Code 0 is left out: it shares the blank space with code 32, and the space maps to 32.
// NUL and the look-alikes are added so that they find their codes as well.
constexpr std::array<Entry, 259> build_reverse() {
  std::array<Entry, 259> entries{};
  std::size_t n = 0;
  entries[n++] = {U'\0', 0};
  for (std::size_t code = 1; code < kToUnicode.size(); ++code) {
    entries[n++] = {kToUnicode[code], static_cast<std::uint8_t>(code)};
  }
  entries[n++] = {U'\u03B2', 0xE1};  // Greek small beta, drawn like the sharp s
  entries[n++] = {U'\u03BC', 0xE6};  // Greek small mu, same glyph as the micro sign
  entries[n++] = {U'\u2126', 0xEA};  // ohm sign, same glyph as capital omega
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].first == entries[i].first) throw "character listed under two codes";
  }
  return entries;
}

constexpr std::array<Entry, 259> kToCode = build_reverse();

}  // namespace

char32_t cp437_to_unicode(std::uint8_t code) {
  return kToUnicode[code];
}

std::optional<std::uint8_t> unicode_to_cp437(char32_t c) {
  if (c >= U' ' && c <= U'~') return static_cast<std::uint8_t>(c);
  const auto it = std::lower_bound(kToCode.begin(), kToCode.end(), c,
                                   [](const Entry& e, char32_t key) { return e.first < key; });
  if (it == kToCode.end() || it->first != c) return std::nullopt;
  return it->second;
}

std::string utf8_encode(char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  std::string out;
  const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
  return out;
}

Utf8Read read_utf8(std::string_view text) {
  using Kind = Utf8Read::Kind;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {Kind::character, 1, lead};
  // C0 and C1 could only start overlong forms, F5 and up only values past U+10FFFF.
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return {Kind::invalid, 1};
  }
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {Kind::unfinished, i};
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {Kind::invalid, i};
    value = (value << 6) | (next & 0x3F);
  }
  // Only the shortest form of a character is UTF-8 (an overlong E0 80 AF is not a '/'),
  // and surrogates and values past U+10FFFF are no characters: the whole sequence goes.
  constexpr char32_t kShortestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortestOfLength[length] || (value >= 0xD800 && value <= 0xDFFF) ||
      value > 0x10FFFF) {
    return {Kind::invalid, length};
  }
  return {Kind::character, length, value};
}

std::size_t decode_utf8(std::string_view text, char32_t& c) {
  const Utf8Read read = read_utf8(text);
  if (read.kind != Utf8Read::Kind::character) return 0;
  c = read.character;
  return read.length;
}

}  // namespace pc
