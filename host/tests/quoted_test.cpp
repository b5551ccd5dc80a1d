// What the user wrote, as error messages quote it.

#include "host/quoted.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Quoted, ControlBytesAreEscapedAndLongTextIsCut) {
  const std::string sixty_four(64, 'a');
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", "''"},
      {"out.json", "'out.json'"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "'caf\xC3\xA9 \xE2\x82\xAC'"},  // characters stay as they are
      {"\x1B]2;X\x07", "'\\e]2;X\\a'"},
      {"a\nb\rc\td\x7F", "'a\\nb\\rc\\td\\x7F'"},
      {std::string("\0\x01", 2), "'\\x00\\x01'"},
      {"back\\slash", "'back\\\\slash'"},
      {"\xC2\x9B" "31m", "'\\xC2\\x9B31m'"},  // a C1 control: the one-character CSI
      {"\xFF\xC3(", "'\\xFF\\xC3('"},       // bytes that start no character
      {"\xC0\xAF", "'\\xC0\\xAF'"},         // an overlong '/'
      // Characters that reorder the text around them ("gpj.exe" shown as "exe.jpg") or
      // break its line.
      {"a\xE2\x80\xAEgpj.exe", "'a\\u202Egpj.exe'"},
      {"\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F\xD8\x9C",
       "'\\u2066x\\u2069\\u200F\\u061C'"},
      {"line\xE2\x80\xA8next\xE2\x80\xA9", "'line\\u2028next\\u2029'"},
      {"\xE2\x80\x8B\xE2\x80\xAF", "'\xE2\x80\x8B\xE2\x80\xAF'"},  // neighbours stay
      {sixty_four, "'" + sixty_four + "'"},
      {sixty_four + "b", "'" + sixty_four + "...'"},
      {std::string(100, '\x1B'), "'" + [] {
         std::string escapes;
         for (int i = 0; i < 32; ++i)
           escapes += "\\e";
         return escapes;
       }() + "...'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(host::quoted(c.text), c.shown);
  }
}

TEST(Quoted, ALibrarysMessageIsEscapedWholeWithoutQuotes) {
  const std::string long_message = std::string(100, 'm') + " \x1B[31m\n";
  EXPECT_EQ(host::escaped(long_message), std::string(100, 'm') + " \\e[31m\\n");
  EXPECT_EQ(host::escaped("x not available"), "x not available");
}

}  // namespace
