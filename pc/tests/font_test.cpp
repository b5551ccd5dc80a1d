/*
 * Checks what the rest of the program may expect of the 8 by 8 font: blanks for codes 0 and 32,
 * distinct drawings with a free right column for 33-126, and one shared placeholder for the
 * remaining codes. Glyphs are compared whole, and picture() draws them in failure messages.
 */
#include "pc/font.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using pc::character_font;
using pc::Glyph;

constexpr Glyph kBlank{};

// Space is outside the range because its glyph is blank, so callers must deal with it themselves.
bool is_printable(int code) {
  return code >= 33 && code <= 126;
}

// A readable picture of a glyph for failure messages.
std::string picture(const Glyph& glyph) {
  std::string out;
  for (std::uint8_t row : glyph) {
    // Bit 7 is the leftmost column: a row of 0x81 prints as "#......#".
    for (int bit = 7; bit >= 0; --bit)
      out += (row >> bit) & 1 ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(FontTest, NulAndSpaceAreBlank) {
  EXPECT_EQ(character_font()[0], kBlank);
  EXPECT_EQ(character_font()[' '], kBlank);
}

TEST(FontTest, PrintableGlyphsAreDrawnAndTellApart) {
  const auto& font = character_font();
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(std::string("character '") + static_cast<char>(code) + "'");
    EXPECT_NE(font[code], kBlank);
    // Starting after `code` compares each pair once.
    for (int other = code + 1; other <= 126; ++other) {
      EXPECT_NE(font[code], font[other]) << "same glyph as '" << static_cast<char>(other) << "':\n"
                                         << picture(font[code]);
    }
  }
}

TEST(FontTest, PrintableGlyphsKeepAGapToTheirNeighbours) {
  const auto& font = character_font();
  // Only descenders and the underscore may reach the bottom row.
  constexpr std::string_view kBottomRowUsers = "gjpqy_";
  for (int code = 33; code <= 126; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE(std::string("character '") + c + "':\n" + picture(font[code]));
    for (std::uint8_t row : font[code])
      EXPECT_EQ(row & 0x01, 0) << "rightmost column is lit";
    // The listed characters must reach the bottom row, not merely may: a descender cut off fails
    // as well.
    if (kBottomRowUsers.find(c) == std::string_view::npos) {
      EXPECT_EQ(font[code][7], 0) << "bottom row is lit";
    } else {
      EXPECT_NE(font[code][7], 0) << "descender is missing";
    }
  }
}

TEST(FontTest, CodesWithoutACharacterShareOnePlaceholder) {
  const auto& font = character_font();
  const Glyph& placeholder = font[1];
  EXPECT_NE(placeholder, kBlank);
  for (int code : {1, 127, 200, 255})
    EXPECT_EQ(font[code], placeholder) << "code " << code;
  for (int code = 1; code < 256; ++code) {
    // Space is neither printable here nor a placeholder, so it fits neither branch.
    if (code == ' ') continue;
    if (is_printable(code)) {
      // Read back from the screen, the placeholder must not pass for a real character.
      EXPECT_NE(font[code], placeholder) << "character '" << static_cast<char>(code) << "'";
    } else {
      EXPECT_EQ(font[code], placeholder) << "code " << code;
    }
  }
}

}  // namespace
