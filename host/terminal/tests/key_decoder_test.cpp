#include "host/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::terminal {
namespace {

TerminalInput key(std::uint8_t code, std::uint8_t scan_code = 0) {
  return {TerminalInput::Kind::key, pc::Key{code, scan_code}};
}
TerminalInput scan(std::uint8_t scan_code) {
  return key(0, scan_code);
}
const TerminalInput kBreak{TerminalInput::Kind::break_key, {}};
TerminalInput step(SettingField field, int steps) {
  return {TerminalInput::Kind::step_setting, {}, field, steps};
}

struct Case {
  std::string bytes;
  std::vector<TerminalInput> expected;
};

TEST(KeyDecoder, TerminalSequencesGiveThePcKeys) {
  const Case cases[] = {
      // Text, Enter, Backspace in both forms, Tab, Ctrl letters, Ctrl-C as the break key.
      {"aZ7 ", {key('a'), key('Z'), key('7'), key(' ')}},
      {"\r", {key(13, 0x1C)}},
      {"\x7f\x08", {key(8, 0x0E), key(8, 0x0E)}},
      {"\t", {key(9, 0x0F)}},
      {"\x01\x1a\x12", {key(1), key(26), key(18)}},
      {"\x03", {kBreak}},
      {"1\x03"
       "2",
       {key('1'), kBreak, key('2')}},
      // Arrows: normal and application cursor mode.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {scan(0x48), scan(0x50), scan(0x4D), scan(0x4B)}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {scan(0x48), scan(0x50), scan(0x4D), scan(0x4B)}},
      // Home and End: xterm, VT220/Linux console, rxvt.
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {scan(0x47), scan(0x4F), scan(0x47), scan(0x4F)}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {scan(0x47), scan(0x4F), scan(0x47), scan(0x4F)}},
      // Ins, Del, PgUp, PgDn.
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {scan(0x52), scan(0x53), scan(0x49), scan(0x51)}},
      // F1-F4: xterm's SS3, VT220/rxvt's tilde forms, the Linux console.
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E)}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {scan(0x3B), scan(0x3C), scan(0x3D), scan(0x3E), scan(0x3F)}},
      // F5-F10.
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {scan(0x3F), scan(0x40), scan(0x41), scan(0x42), scan(0x43), scan(0x44)}},
      // xterm's modifier parameters: Ctrl forms of the line editor's keys.
      {"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[6;5~",
       {scan(0x73), scan(0x74), scan(0x77), scan(0x75), scan(0x76)}},
      {"\x1b[1;5A\x1b[1;5B\x1b[5;5~", {scan(0x8D), scan(0x91), scan(0x84)}},
      // Ctrl with Shift is still Ctrl; Shift alone on an arrow is the arrow.
      {"\x1b[1;6D\x1b[1;2D", {scan(0x73), scan(0x4B)}},
      // Modified function keys: Shift, Ctrl, Alt.
      {"\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1b[21;5~", {scan(0x54), scan(0x5E), scan(0x68), scan(0x67)}},
      // rxvt's Ctrl forms.
      {"\x1bOd\x1bOc\x1b[7^\x1b[8^\x1b[6^",
       {scan(0x73), scan(0x74), scan(0x77), scan(0x75), scan(0x76)}},
      // Shift-Tab; Alt with a letter or digit; Esc before another escape.
      {"\x1b[Z", {scan(0x0F)}},
      {"\x1bq\x1b"
       "1",
       {scan(0x10), scan(0x78)}},
      {"\x1b\x1b[D", {key(27, 0x01), scan(0x4B)}},
      // The host's step keys: Ctrl+Alt+B, P, D up, Alt+Shift+B and D down; Alt+b and Alt+d
      // stay the PC's Alt keys, and Alt+Shift+P is no step (Esc P opens a terminal reply).
      {"\x1b\x02\x1b\x10\x1b\x04\x1b" "B\x1b" "D",
       {step(SettingField::background, 1), step(SettingField::palette, 1),
        step(SettingField::domino_color, 1), step(SettingField::background, -1),
        step(SettingField::domino_color, -1)}},
      {"\x1b" "b\x1b" "d", {scan(0x30), scan(0x20)}},
      // UTF-8 into code page 437; characters it lacks are dropped.
      {"\xc3\xa9\xe2\x96\x88\xe2\x82\xac!", {key(0x82), key(0xDB), key('!')}},
      // Terminal replies and unknown sequences are dropped whole.
      {"\x1b[?1;2c"
       "a\x1b_Gi=31;OK\x1b\\b\x1b]11;rgb:0/0/0\x07"
       "c\x1b[99x",
       {key('a'), key('b'), key('c')}},
  };
  for (const Case& c : cases) {
    const DecodedInput decoded = decode_terminal_input(c.bytes, InputEnd::more_may_follow);
    EXPECT_EQ(decoded.inputs, c.expected) << "bytes: " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.consumed_bytes, c.bytes.size())
        << "bytes: " << ::testing::PrintToString(c.bytes);
  }
}

// What is not a key is dropped whole, and the keys around it still arrive.
TEST(KeyDecoder, MalformedTextAndMouseReportsTypeNothing) {
  const Case cases[] = {
      // Overlong forms of '/', NUL and 'A', in two, three and four bytes.
      {"a\xc0\xaf" "b", {key('a'), key('b')}},
      {"a\xe0\x80\x80" "b", {key('a'), key('b')}},
      {"a\xe0\x81\x81" "b", {key('a'), key('b')}},
      {"a\xf0\x80\x81\x81" "b", {key('a'), key('b')}},
      // A surrogate, and a code point past U+10FFFF.
      {"a\xed\xa0\x80" "b", {key('a'), key('b')}},
      {"a\xf4\x90\x80\x80" "b", {key('a'), key('b')}},
      // The shortest forms still type their characters: U+00A0 and U+2591.
      {"\xc2\xa0\xe2\x96\x91", {key(0xFF), key(0xB0)}},
      // Mouse reports: X10 press and release (bytes of any value, a quote and an 'M'
      // among them), SGR press and release, urxvt.
      {"a\x1b[M !!b", {key('a'), key('b')}},
      {"a\x1b[M#\xff\x80" "b", {key('a'), key('b')}},
      {"a\x1b[M\"M\x1b" "b", {key('a'), key('b')}},
      {"a\x1b[<0;12;5Mb\x1b[<0;12;5m", {key('a'), key('b')}},
      {"a\x1b[32;12;5Mb", {key('a'), key('b')}},
      // Keypad Enter of the application keypad is still Enter.
      {"\x1bOM", {key(13, 0x1C)}},
  };
  for (const Case& c : cases) {
    const DecodedInput decoded = decode_terminal_input(c.bytes, InputEnd::more_may_follow);
    EXPECT_EQ(decoded.inputs, c.expected) << "bytes: " << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(decoded.consumed_bytes, c.bytes.size())
        << "bytes: " << ::testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, UnfinishedSequencesWaitUntilTheTerminalIsQuiet) {
  const struct {
    std::string bytes;
    std::size_t consumed_while_more_may_follow;
    std::vector<TerminalInput> when_quiet;
  } cases[] = {
      {"\x1b", 0, {key(27, 0x01)}},
      {"a\x1b", 1, {key('a'), key(27, 0x01)}},
      {"\x1b[", 0, {key(27, 0x01), key('[')}},
      {"\x1b[1;5", 0, {key(27, 0x01), key('['), key('1'), key(';'), key('5')}},
      {"\x1bO", 0, {key(27, 0x01), key('O')}},
      {"\xe2\x96", 0, {}},
      {"\x1b[M !", 0, {key(27, 0x01), key('['), key('M'), key(' '), key('!')}},
  };
  for (const auto& c : cases) {
    const auto waiting = decode_terminal_input(c.bytes, InputEnd::more_may_follow);
    EXPECT_EQ(waiting.consumed_bytes, c.consumed_while_more_may_follow)
        << ::testing::PrintToString(c.bytes);
    const auto quiet = decode_terminal_input(c.bytes, InputEnd::quiet);
    EXPECT_EQ(quiet.inputs, c.when_quiet) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(quiet.consumed_bytes, c.bytes.size()) << ::testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsGivesOneKey) {
  const std::string bytes = "x\x1b[1;5D";
  for (std::size_t split = 1; split < bytes.size(); ++split) {
    const auto first = decode_terminal_input(bytes.substr(0, split), InputEnd::more_may_follow);
    std::string rest = bytes.substr(first.consumed_bytes);
    const auto second = decode_terminal_input(rest, InputEnd::more_may_follow);
    std::vector<TerminalInput> all = first.inputs;
    all.insert(all.end(), second.inputs.begin(), second.inputs.end());
    EXPECT_EQ(all, (std::vector<TerminalInput>{key('x'), scan(0x73)})) << "split at " << split;
  }
}

}  // namespace
}  // namespace host::terminal
