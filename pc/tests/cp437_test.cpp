#include "pc/cp437.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using pc::cp437_to_unicode;
using pc::unicode_to_cp437;
using pc::utf8_encode;

TEST(Cp437Test, EveryCodeMapsBackToItself) {
  for (int code = 1; code < 256; ++code) {
    const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_EQ(unicode_to_cp437(c), code)
        << "code " << code << " shows U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(Cp437Test, BlankCodes) {
  // Code 0 shows as a space, and a space is code 32; NUL itself still finds code 0.
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  EXPECT_EQ(unicode_to_cp437(U' '), 32);
  EXPECT_EQ(unicode_to_cp437(U'\0'), 0);
  // Code 255 is a no-break space, which keeps its own code.
  EXPECT_EQ(cp437_to_unicode(255), U'\u00A0');
  EXPECT_EQ(unicode_to_cp437(U'\u00A0'), 255);
}

TEST(Cp437Test, KnownCharacters) {
  struct Case {
    std::uint8_t code;
    char32_t shown;
  };
  const Case cases[] = {
      {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x1F, U'\u25BC'},
      {'A', U'A'},       {'~', U'~'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x81, U'\u00FC'},
      {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'},
      {0xD8, U'\u256A'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'},
      {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(c.code)),
              static_cast<std::uint32_t>(c.shown))
        << "code " << static_cast<int>(c.code);
  }
}

TEST(Cp437Test, ReverseLookUp) {
  struct Case {
    char32_t c;
    std::optional<std::uint8_t> code;
  };
  const Case cases[] = {
      {U'\u03B2', 0xE1},          // beta, drawn like the sharp s
      {U'\u03BC', 0xE6},          // mu, same glyph as the micro sign
      {U'\u2126', 0xEA},          // ohm sign, same glyph as omega
      {U'\u20AC', std::nullopt},  // euro sign
      {U'\u00C0', std::nullopt},  // A with grave: not on this code page
      {U'\u0001', std::nullopt},  // a control character, not the smiling face
      {U'\u007F', std::nullopt},  // DEL, not the house
      {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unicode_to_cp437(c.c), c.code) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Cp437Test, Utf8Encoding) {
  struct Case {
    char32_t c;
    std::string bytes;
  };
  const Case cases[] = {
      {U'A', "A"},
      {U'\0', std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'\u00FC', "\xC3\xBC"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'\u2500', "\xE2\x94\x80"},
      {U'\u263A', "\xE2\x98\xBA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      // Not characters: replaced by U+FFFD.
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_encode(c.c), c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.c);
  }
}

// Bytes as a reader gets them: each case the kind, the bytes passed over and the character.
TEST(Utf8Read, CharactersBytesThatAreNoneAndSequencesStillComing) {
  using Kind = pc::Utf8Read::Kind;
  struct Case {
    std::string_view bytes;
    Kind kind;
    std::size_t length;
    char32_t character;
  };
  const Case cases[] = {
      {"A", Kind::character, 1, U'A'},
      {"\xC3\xBC!", Kind::character, 2, U'\u00FC'},
      {"\xE2\x98\xBA", Kind::character, 3, U'\u263A'},
      {"\xF4\x8F\xBF\xBF", Kind::character, 4, 0x10FFFF},
      // No character: passed over as far as the bytes that belong to it.
      {"\x80", Kind::invalid, 1, 0},
      {"\xC0\xAF", Kind::invalid, 1, 0},             // could only be an overlong '/'
      {"\xF5\x80\x80\x80", Kind::invalid, 1, 0},     // past U+10FFFF
      {"\xE2\x41", Kind::invalid, 1, 0},             // cut short by an 'A'
      {"\xF0\x9F\x41", Kind::invalid, 2, 0},
      {"\xE0\x80\xAF", Kind::invalid, 3, 0},         // overlong
      {"\xED\xA0\x80", Kind::invalid, 3, 0},         // a surrogate
      {"\xF4\x90\x80\x80", Kind::invalid, 4, 0},     // past U+10FFFF
      // Started, not finished.
      {"\xE2\x98", Kind::unfinished, 2, 0},
      {"\xF0", Kind::unfinished, 1, 0},
  };
  for (const Case& c : cases) {
    const pc::Utf8Read read = pc::read_utf8(c.bytes);
    const auto shown = ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(read.kind, c.kind) << shown;
    EXPECT_EQ(read.length, c.length) << shown;
    if (c.kind == Kind::character) {
      EXPECT_EQ(read.character, c.character) << shown;
    }
    char32_t decoded = 0;
    EXPECT_EQ(pc::decode_utf8(c.bytes, decoded), c.kind == Kind::character ? c.length : 0)
        << shown;
  }
}

}  // namespace
