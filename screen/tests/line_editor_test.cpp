// The line editor on a virtual PC, with keys typed by a key script.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "screen/tests/input_fixture.hpp"

namespace {

using input_test::InputRig;
using input_test::Picture;
using input_test::Read;
using input_test::tone_ms;
using screen::Text;

std::pair<int, int> cursor_of(const InputRig& rig) {
  return {rig.screen.display_state().cursor_row, rig.screen.display_state().cursor_column};
}

// What the user meets while typing and editing one line at (row, 34): the text returned, the
// 17 cells from (row, 34) on (the rest of that row, then ten cells of the next), and where
// the cursor ends.
struct EditCase {
  std::string script;
  Text result;
  std::string cells;
  std::pair<int, int> cursor;
  std::string old_value = "";  // already on the screen where the line is typed
  int row = 3;
};

TEST(LineEditor, TypingAndEditingKeys) {
  const std::string none(10, ' ');
  const std::vector<EditCase> cases = {
      {"hello{Enter}", "hello", "hello  " + none, {4, 1}},
      // Typing wraps from column 40 to column 1 of the next row.
      {"abcdefghij{Enter}", "abcdefghij", "abcdefghij       ", {5, 1}},
      // Backspace and Left from column 1 go back to column 40 of the row above.
      {"abcdefg{Backspace}{Enter}", "abcdef", "abcdef " + none, {4, 1}},
      {"abcdefgh{Left}{Left}X{Enter}", "abcdefXh", "abcdefXh         ", {5, 1}},
      // Enter in the middle: the whole text, and the cursor goes from where it stands.
      {"abcdef{Left}{Left}{Left}{Enter}", "abcdef", "abcdef " + none, {4, 1}},
      {"abcdefgh{Left}{Left}{Left}{Left}{Enter}", "abcdefgh", "abcdefgh         ", {4, 1}},
      // Esc blanks only what was typed: the rest of an old value stays.
      {"ab{Esc}{Enter}", "", "  765  " + none, {4, 1}, "98765"},
      {"abc{Esc}x{Enter}", "x", "x      " + none, {4, 1}},
      // Ins: insertion shifts the rest right, also across the wrap.
      {"abcd{Left}{Left}{Ins}XY{Enter}", "abXYcd", "abXYcd " + none, {4, 1}},
      {"abcdefg{Left}{Left}{Left}{Ins}X{Enter}", "abcdXefg", "abcdXefg         ", {4, 1}},
      {"abcd{Left}{Left}{Ins}{Ins}X{Enter}", "abXd", "abXd   " + none, {4, 1}},
      // Left is one of the keys that switch insert mode off.
      {"abcd{Left}{Left}{Ins}X{Left}Y{Enter}", "abYcd", "abYcd  " + none, {4, 1}},
      // Del pulls the rest left, across the wrap too.
      {"abcd{Left}{Left}{Del}{Enter}", "abd", "abd    " + none, {4, 1}},
      {"abcdefgh{Left}{Left}{Left}{Del}{Enter}", "abcdegh", "abcdegh " + none.substr(1), {4, 1}},
      // Deleting moves the end back a cell, from column 1 to column 40 of the row above.
      {"abcd{Left}{Left}{Del}{End}X{Enter}", "abdX", "abdX   " + none, {4, 1}},
      {"abcdefgh{Backspace}{Backspace}{End}X{Enter}", "abcdefX", "abcdefX" + none, {5, 1}},
      // Ctrl-End cuts the text at the cursor, which becomes its end.
      {"abcdef{Left}{Left}{Left}{Ctrl-End}{Enter}", "abc", "abc    " + none, {4, 1}},
      {"abcdef{Left}{Left}{Left}{Ctrl-End}{Left}{End}X{Enter}", "abcX", "abcX   " + none, {4, 1}},
      {"abcdefgh{Left}{Left}{Left}{End}X{Enter}", "abcdefghX", "abcdefghX        ", {5, 1}},
      {"abcdef{Left}{Left}{Left}{Right}X{Enter}", "abcdXf", "abcdXf " + none, {4, 1}},
      {"abcdefgh{Left}{Left}{Right}X{Enter}", "abcdefgX", "abcdefgX         ", {5, 1}},
      // Tab enters blanks up to the next column that is a multiple of 8 (here 40).
      {"ab{Tab}c{Enter}", "ab    c", "ab    c" + none, {5, 1}},
      // Ctrl-PgDn's editing code 1 is entered as a character.
      {"a{Ctrl-PgDn}b{Enter}",
       "a\x01"
       "b",
       "a\x01"
       "b    " +
           none,
       {4, 1}},
      // A typed Ctrl-G is kept in the text but echoed as the beep: nothing is shown.
      {"a{Ctrl-G}b{Enter}",
       "a\x07"
       "b",
       "ab     " + none,
       {4, 1}},
      // Control characters act as the keys with their editing codes.
      {"abc{Ctrl-H}{Enter}", "ab", "ab     " + none, {4, 1}},
      {"abcd{Char 29}{Char 29}{Ctrl-E}{Enter}", "ab", "ab     " + none, {4, 1}},
      {"abc{Char 27}x{Ctrl-M}", "x", "x      " + none, {4, 1}},
      {"abcd{Char 29}{Char 29}{Char 127}{Ctrl-R}X{Ctrl-N}Y{Enter}",
       "abXdY",
       "abXdY  " + none,
       {4, 1}},
      {"abcd{Char 29}{Char 29}{Char 28}X{Enter}", "abcX", "abcX   " + none, {4, 1}},
      // On row 24 the wrap scrolls: the start and the place an insertion brings the cursor
      // back to move up with the text.
      {"abcdefghij{Esc}X{Enter}", "X", "X      " + none, {24, 1}, "", 24},
      {"abcdef{Left}{Left}{Left}{Ins}XY{Ctrl-End}{Enter}",
       "abcXY",
       "abcXY  " + none,
       {24, 1},
       "",
       24},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.script);
    InputRig rig(c.script);
    rig.write_at(c.row, input_test::kFieldColumn, c.old_value);
    EXPECT_EQ(rig.read_line(), Read{c.result});
    // A line that scrolled stands one row higher.
    const int shown_row = c.row == 24 ? 23 : c.row;
    EXPECT_EQ(rig.text_at(shown_row, input_test::kFieldColumn, 17), c.cells);
    // Nothing is written before the start: the row above and the row up to column 33.
    EXPECT_EQ(rig.text_at(shown_row - 1, 1, 73), std::string(73, ' '));
    EXPECT_EQ(cursor_of(rig), c.cursor);
  }
}

TEST(LineEditor, EachLineStartsInOverwriteMode) {
  InputRig rig("ab{Left}{Ins}X{Enter}cd{Left}Y{Enter}");
  EXPECT_EQ(rig.read_line(), Read{"aXb"});
  EXPECT_EQ(rig.read_line(), Read{"cY"});
}

enum class Sound { refusal, none };

// Keys that change nothing: the same text and screen as without them, and either the
// refusal sound or no sound at all.
struct UnchangedCase {
  std::string before;  // typed first
  std::string key;
  Sound sound;
};

TEST(LineEditor, KeysThatChangeNothing) {
  const std::string mid = "abcd{Left}{Left}";  // the cursor inside the text
  const std::string full(255, 'a');
  const std::vector<UnchangedCase> cases = {
      {mid, "{Up}", Sound::refusal},
      {mid, "{Down}", Sound::refusal},
      {mid, "{Home}", Sound::refusal},
      {mid, "{Ctrl-Home}", Sound::refusal},
      {mid, "{Ctrl-Left}", Sound::refusal},
      {mid, "{Ctrl-Right}", Sound::refusal},
      {mid, "{F1}", Sound::refusal},
      {mid, "{PgUp}", Sound::refusal},     // a scan code the editor does not know
      {mid, "{Scan 01}", Sound::refusal},  // likewise
      {mid, "{Char 0}", Sound::refusal},   // code 0 with scan code 0
      {mid, "{Scan 1C}", Sound::refusal},  // editing code 10
      {mid, "{Ctrl-J}", Sound::refusal},
      {mid, "{Ctrl-K}", Sound::refusal},
      {mid, "{Ctrl-L}", Sound::refusal},
      {mid, "{Ctrl-F}", Sound::refusal},
      {mid, "{Ctrl-B}", Sound::refusal},
      // The 256th character, at the end and inserted inside the text.
      {full, "x", Sound::refusal},
      {full + "{Left}{Ins}", "x", Sound::refusal},
      // A Tab whose blanks would bring the line to 255 characters (8 blanks from column 40).
      {std::string(247, 'a') + "{Left}", "{Tab}", Sound::refusal},
      {std::string(254, 'a'), "{Tab}", Sound::refusal},
      // At the start and at the end these do nothing, without a sound.
      {"", "{Backspace}", Sound::none},
      {"", "{Left}", Sound::none},
      {"abcd", "{Right}", Sound::none},
      {"abcd", "{Del}", Sound::none},
      {"abcd", "{End}", Sound::none},
  };
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(c.before.substr(0, 20) + "... then " + c.key);
    // The key typed, then a character and Enter: the character shows that the index and
    // insert mode are as they were.
    InputRig with_key(c.before + c.key + "Z{Enter}");
    InputRig without(c.before + "Z{Enter}");
    EXPECT_EQ(with_key.read_line(), without.read_line());
    EXPECT_TRUE(with_key.picture() == without.picture());
    EXPECT_EQ(cursor_of(with_key), cursor_of(without));

    std::vector<std::pair<int, int>> expected_tones;
    if (c.sound == Sound::refusal) expected_tones = {{1000, 32}, {500, 32}};
    for (const pc::Tone& tone : without.tones())
      expected_tones.emplace_back(tone.frequency_hz, tone.duration_units);
    std::vector<std::pair<int, int>> tones;
    for (const pc::Tone& tone : with_key.tones())
      tones.emplace_back(tone.frequency_hz, tone.duration_units);
    EXPECT_EQ(tones, expected_tones);
    if (c.sound == Sound::refusal) {
      // Back to back: the second starts the moment the first ends.
      ASSERT_GE(with_key.tones().size(), 2u);
      EXPECT_DOUBLE_EQ(pc::time_to_ms(with_key.tones()[0].end), tone_ms(32));
      EXPECT_EQ(with_key.tones()[1].start, with_key.tones()[0].end);
    }
  }
}

TEST(LineEditor, LimitOf255Characters) {
  // 253 characters and a Tab from column 39 make 254; one more character makes 255, the
  // most a line holds; overwriting inside a full line is no lengthening.
  InputRig tab(std::string(253, 'a') + "{Tab}Z{Enter}");
  EXPECT_EQ(tab.read_line(), Read{std::string(253, 'a') + " Z"});
  InputRig overwrite(std::string(255, 'a') + "{Left}Z{Enter}");
  EXPECT_EQ(overwrite.read_line(), Read{std::string(254, 'a') + "Z"});
  EXPECT_TRUE(tab.tones().empty());
  EXPECT_TRUE(overwrite.tones().empty());
}

// The item rules as the user meets them: what a line returns, and what a rejected line
// leaves on the screen.
TEST(LineEditor, ReadsOneItem) {
  const std::vector<std::pair<std::string, Text>> cases = {
      {"{Enter}", ""},
      {"   {Enter}", ""},
      {"  12  {Enter}", "12"},
      {"1 2{Enter}", "1 2"},
      {"Q {Enter}", "Q"},
      {"\"Q \"{Enter}", "Q "},
      {"\"1,2\"{Enter}", "1,2"},
      // No closing quote: the rest of the line, blanks and all.
      {"\"1,2  {Enter}", "1,2  "},
      {"1\"2{Enter}", "1\"2"},
  };
  for (const auto& [script, result] : cases) {
    SCOPED_TRACE(script);
    InputRig rig(script);
    EXPECT_EQ(rig.read_line(), Read{result});
  }
}

struct RedoCase {
  std::string script;
  Text result;
  int row;                         // where the first line is typed
  std::vector<std::string> lines;  // the screen from that row on: column 34, then column 1
  std::pair<int, int> cursor;
};

TEST(LineEditor, RejectedLinesAreTypedAgain) {
  const std::string redo = "?Redo from start";
  const std::vector<RedoCase> cases = {
      {"1,2{Enter}2{Enter}", "2", 3, {"1,2", redo, "2"}, {6, 1}},
      {"\"Q\"x{Enter}\"Q\"  {Enter}", "Q", 3, {"\"Q\"x", redo, "\"Q\"  "}, {6, 1}},
      {"1,{Enter},{Enter}5{Enter}", "5", 3, {"1,", redo, ",", redo, "5"}, {8, 1}},
      // At the foot of the scrolling area the rows move up with each line end.
      {"1,2{Enter}2{Enter}", "2", 24, {"1,2", redo, "2"}, {24, 1}},
  };
  for (const RedoCase& c : cases) {
    SCOPED_TRACE(c.script);
    InputRig rig(c.script);
    rig.write_at(c.row, input_test::kFieldColumn, "");
    EXPECT_EQ(rig.read_line(), Read{c.result});
    // At row 24 every line end scrolls, the last Enter's too.
    const int first_row = c.row == 24 ? 24 - static_cast<int>(c.lines.size()) : c.row;
    EXPECT_EQ(rig.text_at(first_row, input_test::kFieldColumn, static_cast<int>(c.lines[0].size())),
              c.lines[0]);
    for (std::size_t i = 1; i < c.lines.size(); ++i) {
      const int row = first_row + static_cast<int>(i);
      EXPECT_EQ(rig.text_at(row, 1, 20), c.lines[i] + std::string(20 - c.lines[i].size(), ' '))
          << "row " << row;
    }
    EXPECT_EQ(cursor_of(rig), c.cursor);
  }
}

// What the display shows at each key wait of a line.
struct AtWait {
  Picture picture;
  Picture unmarked;  // as without_cursor_mark shows it
  pc::ColorGraphicsAdapter::CursorShape shape;
  int bios_row, bios_column;
};

// `before` with the pixels of cell (row, column) from pixel row `first_row` of the cell
// down taken XOR 3.
Picture marked(Picture before, int row, int column, int first_row) {
  for (int dy = first_row; dy < 8; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const int x = 8 * (column - 1) + dx;
      const int y = 8 * (row - 1) + dy;
      before[static_cast<std::size_t>(y * 320 + x)] ^= 3;
    }
  }
  return before;
}

TEST(LineEditor, CursorMarkShowsOnlyWhileWaiting) {
  // An old digit in the field with a line drawing through its cell, so that the cell holds
  // pixel values 0, 1 and 3.
  InputRig rig("{Ins}{Up}{Enter}");
  rig.write_at(3, 34, "7");
  rig.screen.draw_box(262, 18, 268, 21, 1);
  rig.screen.locate(3, 34);
  const Picture before = rig.picture();

  std::vector<AtWait> waits;
  rig.watch.at_key_wait = [&] {
    const auto& adapter = rig.machine.adapter();
    Picture unmarked;
    rig.screen.without_cursor_mark([&] { unmarked = rig.picture(); });
    waits.push_back({rig.picture(), unmarked, adapter.cursor_shape(), adapter.cursor_row(),
                     adapter.cursor_column()});
  };
  EXPECT_EQ(rig.read_line(), Read{""});
  // The line is read; the key wait of a single key shows no mark, so the run stops there
  // with the screen as it was.
  EXPECT_EQ(rig.read_key(), Read{pc::Halt::Cause::stopped_waiting});
  EXPECT_TRUE(rig.picture() == before);

  ASSERT_EQ(waits.size(), 4u);
  // Overwrite mode: the whole cell; after Ins, and still after a refused key, only its
  // lower four pixel rows. Each time the mark before it is gone.
  EXPECT_TRUE(waits[0].picture == marked(before, 3, 34, 0));
  EXPECT_TRUE(waits[1].picture == marked(before, 3, 34, 4));
  EXPECT_TRUE(waits[2].picture == marked(before, 3, 34, 4));
  EXPECT_TRUE(waits[3].picture == before);
  // Looked at without the mark, and after the look with it as it was, at every wait.
  for (const AtWait& wait : waits)
    EXPECT_TRUE(wait.unmarked == before);
  // The display's own cursor at the text cursor, shown only around the line's key waits.
  const int start_lines[] = {6, 4, 4};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(waits[i].shape.hidden);
    EXPECT_EQ(waits[i].shape.start_line, start_lines[i]);
    EXPECT_EQ(waits[i].shape.end_line, 7);
    EXPECT_EQ(waits[i].bios_row, 2);
    EXPECT_EQ(waits[i].bios_column, 33);
  }
  EXPECT_TRUE(waits[3].shape.hidden);
}

TEST(LineEditor, StopAtAWaitingLineLeavesNoMark) {
  // The run stops at the key wait after the 1, with the mark over the cell after it; the
  // screen left behind has the 1 and the plain blank cell. (A marked cell matches no glyph.)
  InputRig rig("1");
  EXPECT_EQ(rig.read_line(), Read{pc::Halt::Cause::stopped_waiting});
  EXPECT_EQ(rig.text_at(3, 34, 2), "1 ");
}

TEST(LineEditor, KeyWaitsBlockInsteadOfPolling) {
  // One front-end wait for each key, also across a {Wait}; a refusal sound waits once, for
  // its first tone to end.
  InputRig line("ab{Wait 50}c{Up}{Enter}");
  EXPECT_EQ(line.read_line(), Read{"abc"});
  EXPECT_EQ(line.watch.key_waits, 5);
  EXPECT_EQ(line.watch.timer_waits, 1);
  EXPECT_DOUBLE_EQ(line.now_ms(), 50 + tone_ms(32));

  // A tone sounding during a key wait does not make it wake up.
  InputRig key("x");
  key.screen.beep();
  EXPECT_EQ(key.read_key(), Read{"x"});
  EXPECT_EQ(key.watch.key_waits, 1);
  EXPECT_EQ(key.watch.timer_waits, 0);
}

}  // namespace
