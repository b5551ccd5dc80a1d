#include "host/terminal/probe.hpp"

#include <gtest/gtest.h>

namespace host::terminal {
namespace {

TEST(Probe, TheRepliesTellWhatTheTerminalShows) {
  const struct {
    std::string reply;
    bool complete, sixel, kitty;
    std::string other;
    int cell_width_px = 0, cell_height_px = 0;
    int sixel_width_px = 0, sixel_height_px = 0, registers = 0;
    bool multiplexer = false;
    bool takes_palette = false, takes_background = false;
  } cases[] = {
      {"\x1b[6;20;10t\x1b[?62;4c", true, true, false, "", 10, 20},  // with its cell size
      {"\x1b[?1;2c", true, false, false, ""},                       // plain xterm
      {"\x1b[?62;4;22c", true, true, false, ""},                    // a sixel terminal
      // xterm -ti vt340, with its graphics attributes and its secondary attributes
      {"\x1b[?1;0;1024S\x1b[?2;0;1000;1000S\x1b[>41;379;0c\x1b[?64;1;2;4;6;9;15;18;21;22c", true,
       true, false, "", 0, 0, 1000, 1000, 1024},
      {"\x1b[?2;3;0S\x1b[?63;4c", true, true, false, ""},  // a failed attribute read
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, ""},  // kitty
      {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", true, false, false, ""},
      {"\x1b[>84;0;0c\x1b[?1;2c", true, false, false, "", 0, 0, 0, 0, 0, true},       // tmux
      {"\x1b[>83;40900;0c\x1b[?1;2c", true, false, false, "", 0, 0, 0, 0, 0, true},   // screen
      // xterm's palette and background colours, ended by ST or by BEL
      {"\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b]11;rgb:ffff/ffff/ffff\x07\x1b[?64;22c", true, false,
       false, "", 0, 0, 0, 0, 0, false, true, true},
      {"\x1b]11;rgb:2323/2626/2727\x1b\\\x1b[?62;22c", true, false, false, "", 0, 0, 0, 0, 0, false,
       false, true},
      {"\x1b]4;1;rgb:cdcd/00", false, false, false, "\x1b]4;1;rgb:cdcd/00"},  // not all there
      {"q\x1b[?6c", true, false, false, "q"},             // a key typed meanwhile
      {"\x1b[?64;4", false, false, false, "\x1b[?64;4"},  // not all there yet
      {"", false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reply));
    const ProbeReply reply = parse_probe_reply(c.reply);
    EXPECT_EQ(reply.complete, c.complete);
    EXPECT_EQ(reply.support.sixel, c.sixel);
    EXPECT_EQ(reply.support.kitty, c.kitty);
    EXPECT_EQ(reply.other_bytes, c.other);
    EXPECT_EQ(reply.support.cell_width_px, c.cell_width_px);
    EXPECT_EQ(reply.support.cell_height_px, c.cell_height_px);
    EXPECT_EQ(reply.support.sixel_width_px, c.sixel_width_px);
    EXPECT_EQ(reply.support.sixel_height_px, c.sixel_height_px);
    EXPECT_EQ(reply.support.color_registers, c.registers);
    EXPECT_EQ(reply.support.multiplexer, c.multiplexer);
    EXPECT_EQ(reply.support.takes_palette, c.takes_palette);
    EXPECT_EQ(reply.support.takes_background, c.takes_background);
  }
}

// The kitty query is an application string, which tmux and GNU screen take for a title
// and the Linux console prints: it is asked only where none of them can be.
TEST(Probe, TheKittyQueryGoesOnlyWhereNoMultiplexerOrConsoleCanShowIt) {
  const struct {
    TerminalEnvironment environment;
    AskKitty ask;
  } cases[] = {
      {{"xterm-256color"}, AskKitty::after},
      {{"xterm-kitty"}, AskKitty::first},
      {{"xterm-256color", false, false, true}, AskKitty::first},
      {{"linux"}, AskKitty::never},
      {{"screen-256color"}, AskKitty::never},
      {{"tmux-256color"}, AskKitty::never},
      {{"xterm-256color", true}, AskKitty::never},         // TMUX
      {{"xterm-kitty", false, true}, AskKitty::never},     // STY
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ask_kitty_for(c.environment), c.ask) << c.environment.term;
  }
  const std::string first = graphics_probe_query(false);
  EXPECT_EQ(first.find("\x1b_"), std::string::npos);
  EXPECT_TRUE(first.ends_with("\x1b[c"));
  EXPECT_TRUE(graphics_probe_query(true).starts_with("\x1b_G"));
  // The colour queries are strings too: only in the second query, after the first has
  // shown no multiplexer.
  EXPECT_EQ(first.find("\x1b]"), std::string::npos);
  EXPECT_TRUE(second_probe_query(true).starts_with("\x1b_G"));
  EXPECT_EQ(second_probe_query(false).find("\x1b_"), std::string::npos);
  EXPECT_NE(second_probe_query(false).find("\x1b]4;"), std::string::npos);
  EXPECT_NE(second_probe_query(false).find("\x1b]11;"), std::string::npos);
  EXPECT_TRUE(second_probe_query(true).ends_with("\x1b[c"));
}

}  // namespace
}  // namespace host::terminal
