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
  } cases[] = {
      {"\x1b[6;20;10t\x1b[?62;4c", true, true, false, "", 10, 20},  // with its cell size
      {"\x1b[?1;2c", true, false, false, ""},                       // tmux, plain xterm
      {"\x1b[?62;4;22c", true, true, false, ""},                    // a sixel terminal
      {"\x1b[?64;1;2;4;6;9;15;18;21;22c", true, true, false, ""},   // xterm -ti vt340
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, false, true, ""},     // kitty
      {"\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?62c", true, false, false, ""},
      {"q\x1b[?6c", true, false, false, "q"},             // a key typed meanwhile
      {"\x1b[?64;4", false, false, false, "\x1b[?64;4"},  // not all there yet
      {"", false, false, false, ""},
  };
  for (const auto& c : cases) {
    const ProbeReply reply = parse_probe_reply(c.reply);
    EXPECT_EQ(reply.complete, c.complete) << ::testing::PrintToString(c.reply);
    EXPECT_EQ(reply.support.sixel, c.sixel) << ::testing::PrintToString(c.reply);
    EXPECT_EQ(reply.support.kitty, c.kitty) << ::testing::PrintToString(c.reply);
    EXPECT_EQ(reply.other_bytes, c.other) << ::testing::PrintToString(c.reply);
    EXPECT_EQ(reply.support.cell_width_px, c.cell_width_px) << ::testing::PrintToString(c.reply);
    EXPECT_EQ(reply.support.cell_height_px, c.cell_height_px) << ::testing::PrintToString(c.reply);
  }
}

TEST(Probe, TheQueryEndsWithTheDeviceAttributesRequest) {
  const std::string query = graphics_probe_query(ask_kitty_for("xterm-256color"));
  EXPECT_TRUE(query.starts_with("\x1b_G"));
  EXPECT_TRUE(query.ends_with("\x1b[c"));
  // The Linux console would print the kitty query: it is not asked.
  const std::string console = graphics_probe_query(ask_kitty_for("linux"));
  EXPECT_EQ(console.find("\x1b_"), std::string::npos);
  EXPECT_TRUE(console.ends_with("\x1b[c"));
}

}  // namespace
}  // namespace host::terminal
