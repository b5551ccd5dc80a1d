// Keyboard input: the key wait, single keys, the line editor, and the break key.

#include <algorithm>
#include <optional>

#include "screen/line_item.hpp"
#include "screen/screen.hpp"

namespace screen {
namespace {

using pc::Key;

// Waits for keys and builds a typed line from them, echoing each change on the screen. read_line
// runs one LineEditor per attempt: key_wait delivers a key, keys without a character are turned
// into editing codes, and the editor changes the text, the index and the cursor together. A line
// that read_item rejects is asked for again from the start. A break only sets a flag in on_break;
// key_wait turns it into a key code, on which read_line ends the run.
constexpr std::uint8_t kNoCursor = 0x20;
// At this length a character that would make the line longer is refused, but typing over an
// existing one still works.
constexpr std::size_t kMaxLineLength = 255;

// Editing codes of the line editor.
enum : std::uint8_t {
  // Keys that do have a character arrive with these same values, so Ctrl+B (code 2) is treated
  // just like Ctrl+Left.
  kCtrlPgDn = 1,
  kCtrlLeft = 2,
  kBreakKey = 3,
  kEraseToEnd = 5,
  kCtrlRight = 6,
  kBackspace = 8,
  kTab = 9,
  kLineFeed = 10,
  kHome = 11,
  kCtrlHome = 12,
  kEnter = 13,
  kToEnd = 14,
  kInsert = 18,
  kEscape = 27,
  kRight = 28,
  kLeft = 29,
  kUp = 30,
  kDown = 31,
  kDelete = 127,
};

// The editing code of a key that types nothing, by its scan code.
std::optional<std::uint8_t> editing_code_of_scan(std::uint8_t scan_code) {
  switch (scan_code) {
    case pc::scan::kLeft:
      return kLeft;
    case pc::scan::kRight:
      return kRight;
    case pc::scan::kEnd:
      return kToEnd;
    case pc::scan::kCtrlEnd:
      return kEraseToEnd;
    case pc::scan::kIns:
      return kInsert;
    case pc::scan::kDel:
      return kDelete;
    case pc::scan::kHome:
      return kHome;
    case pc::scan::kCtrlHome:
      return kCtrlHome;
    case pc::scan::kUp:
      return kUp;
    case pc::scan::kDown:
      return kDown;
    case pc::scan::kCtrlLeft:
      return kCtrlLeft;
    case pc::scan::kCtrlRight:
      return kCtrlRight;
    case pc::scan::kCtrlPgDn:
      return kCtrlPgDn;
    case 0x1C:  // the Enter key's scan code with no character
      return kLineFeed;
    default:
      // No editing code: read_line answers such a key with the refusal sound and waits for the
      // next.
      return std::nullopt;
  }
}

bool is_refused(std::uint8_t code) {
  return code == kCtrlRight || code == kCtrlLeft || code == kUp || code == kDown || code == kHome ||
         code == kCtrlHome || code == kLineFeed;
}

// Backspace, Tab and Delete are not listed, so insert mode stays on through them.
bool switches_insert_off(std::uint8_t code) {
  return code == kEraseToEnd || code == kToEnd || code == kEscape || code == kRight ||
         code == kLeft || code == kEnter || code == kBreakKey;
}

}  // namespace

// The block shown at the text cursor in graphics mode while a typed line waits for a key:
// every pixel of the cell XOR 3, or only its lower four pixel rows in insert mode. Taken
// away by the same XOR, also when the run stops in the middle of the wait.
class Screen::CursorMark {
 public:
  CursorMark(Screen& screen, bool insert_mode)
      : screen_(screen),
        active_(screen.display_.display_mode == DisplayMode::graphics),
        x_((screen.display_.cursor_column - 1) * 8),
        y_((screen.display_.cursor_row - 1) * 8),
        first_row_(insert_mode ? 4 : 0) {
    toggle();
    screen_.cursor_mark_ = this;
  }
  ~CursorMark() {
    // Unregistered before the last toggle, so that without_cursor_mark cannot find a mark that is
    // already being taken away.
    screen_.cursor_mark_ = nullptr;
    toggle();
  }
  CursorMark(const CursorMark&) = delete;
  CursorMark& operator=(const CursorMark&) = delete;

  void toggle() {
    if (!active_) return;
    auto memory = screen_.machine_.adapter().memory_for_write(y_ + first_row_, y_ + 7);
    for (int row = first_row_; row < 8; ++row) {
      // The cell's eight pixels on a scan line are two whole bytes.
      const std::size_t at = pc::ColorGraphicsAdapter::pixel_offset(x_, y_ + row);
      memory[at] ^= 0xFF;
      memory[at + 1] ^= 0xFF;
    }
  }

 private:
  Screen& screen_;
  bool active_;
  int x_, y_, first_row_;
};

// One attempt at a typed line: its text, where the next character goes, and where it
// stands on the screen.
struct Screen::LineEditor {
  struct Position {
    int row, column;
  };

  Screen& screen;
  Text& text;  // the screen's typed line
  // Between 0 and text.size(); the screen cursor must stand on the cell of this character, so both
  // are moved together.
  std::size_t index = 0;
  Position start;
  // The cell just after the last character, where the End key puts the cursor.
  Position end;
  // The scroll count up to which start and end have been corrected.
  std::uint64_t scrolls_seen;

  // The text is the screen's own and may still hold an earlier line, hence the clear.
  explicit LineEditor(Screen& s)
      : screen(s), text(s.typed_line_), start(cursor()), end(cursor()), scrolls_seen(s.scrolls_) {
    text.clear();
  }

  Position cursor() const { return {screen.display_.cursor_row, screen.display_.cursor_column}; }
  void move_to(Position position) {
    screen.display_.cursor_row = static_cast<std::uint8_t>(position.row);
    screen.display_.cursor_column = static_cast<std::uint8_t>(position.column);
  }

  // A position on the screen moves up with the text when the echo scrolls, but not above
  // row 1.
  void follow_scrolls(Position& position) const {
    const auto rows = static_cast<int>(screen.scrolls_ - scrolls_seen);
    position.row = std::max(1, position.row - rows);
  }
  // Writes characters from the cursor on, keeping the line's positions on their text.
  void echo(std::string_view characters, Position* also = nullptr) {
    // Any position held across this call must be start, end or `also`: once scrolls_seen is
    // brought up to date below, the scrolled rows can no longer be made up for.
    for (const char c : characters)
      screen.put_char(static_cast<std::uint8_t>(c));
    follow_scrolls(start);
    follow_scrolls(end);
    if (also) follow_scrolls(*also);
    scrolls_seen = screen.scrolls_;
  }

  void enter(std::uint8_t code) {
    const bool at_end = index == text.size();
    if (text.size() == kMaxLineLength && (at_end || screen.insert_mode_)) {
      screen.refusal_sound();
      return;
    }
    if (!screen.insert_mode_ || at_end) {
      const std::size_t old_length = text.size();
      if (at_end) {
        text.push_back(static_cast<char>(code));
      } else {
        text[index] = static_cast<char>(code);
      }
      echo(std::string_view(&text[index], 1));
      ++index;
      // Only a line that grew moves its end. With "abc", typing at index 3 gives index 4 > 3;
      // typing over index 2 gives 3, and end stays.
      if (index > old_length) end = cursor();
      return;
    }
    // The new character is drawn first, then the tail one cell further on. Inserting b into "ac"
    // at index 1 echoes "b", then "c", and puts the cursor back on the c.
    text.insert(index, 1, static_cast<char>(code));
    echo(std::string_view(&text[index], 1));
    Position after_entered = cursor();
    echo(std::string_view(text).substr(index + 1), &after_entered);
    end = cursor();
    move_to(after_entered);
    ++index;
  }

  // Needs the cursor on the character at index, and index below text.size(). The tail is redrawn
  // one cell to the left.
  void delete_at_index() {
    Position back = cursor();
    text.erase(index, 1);
    echo(std::string_view(text).substr(index), &back);
    // Covers the old last character, which the shorter tail no longer reaches: deleting b from
    // "abc" draws "c", then a blank over the old c.
    echo(" ", &back);
    move_to(back);
    // The line is one cell shorter; from column 1 its end goes back to the last column of the row
    // above.
    if (end.column > 1) {
      --end.column;
    } else if (end.row > 1) {
      --end.row;
      end.column = screen.display_.text_width;
    }
  }

  void erase_to_end() {
    Position kept = cursor();
    echo(std::string(text.size() - index, ' '), &kept);
    move_to(kept);
    text.resize(index);
    end = cursor();
  }

  // The blanks are counted from the text, so it is cleared only after them. start is used again
  // afterwards because echo() may have moved it up.
  void start_afresh() {
    move_to(start);
    echo(std::string(text.size(), ' '));
    move_to(start);
    text.clear();
    index = 0;
    end = start;
  }

  void tab() {
    const int n = 8 - screen.display_.cursor_column % 8;
    if (text.size() + static_cast<std::size_t>(n) >= kMaxLineLength) {
      screen.refusal_sound();
      return;
    }
    // The room for all blanks was checked above, so a tab is entered whole or not at all. Through
    // enter() they overwrite or push the tail right, as typed blanks do.
    for (int i = 0; i < n; ++i)
      enter(' ');
  }
};

Key Screen::key_wait() {
  pc::Keyboard& keyboard = machine_.keyboard();
  // Checked again after each wait, since a wait may end without a key.
  while (!keyboard.key_waiting() && !break_pending_.load()) {
    machine_.wait(pc::WaitKind::key, pc::kNever);
  }
  // A pending break goes ahead of keys already waiting.
  if (take_break()) return Key{kBreakKey, 0};
  return keyboard.read();
}

// A key that types nothing gives one character of code 0, not an empty text.
Text Screen::read_key() {
  const Key key = key_wait();
  return Text(1, static_cast<char>(key.code));
}

void Screen::without_cursor_mark(const std::function<void()>& look) {
  CursorMark* const mark = cursor_mark_;
  if (mark == nullptr) {
    look();
    return;
  }
  mark->toggle();
  // The destructor puts the mark back even when look() leaves by an exception; otherwise the
  // mark's own last toggle would draw the block instead of removing it.
  struct PutBack {
    CursorMark* mark;
    ~PutBack() { mark->toggle(); }
  } put_back{mark};
  look();
}

Text Screen::read_line() {
  for (;;) {
    LineEditor line(*this);
    for (;;) {
      Key key;
      {
        // Lives only for the wait, so the block is gone before the key's echo draws in that cell.
        const CursorMark mark(*this, insert_mode_);
        sync_bios_cursor();
        video().set_cursor_shape(insert_mode_ ? 4 : 6, 7);
        key = key_wait();
        // Bit 5 of the start line hides the hardware cursor while the key is worked on.
        video().set_cursor_shape(6 | kNoCursor, 7);
      }
      std::uint8_t code = key.code;
      if (code == 0) {
        const auto editing_code = editing_code_of_scan(key.scan_code);
        if (!editing_code) {
          refusal_sound();
          continue;
        }
        code = *editing_code;
      }
      // Done before Enter leaves the loop, so the next line starts in overwrite mode.
      if (switches_insert_off(code)) insert_mode_ = false;
      if (code == kEnter) break;
      if (is_refused(code)) {
        refusal_sound();
        continue;
      }
      switch (code) {
        case kEraseToEnd:
          line.erase_to_end();
          break;
        case kToEnd:
          line.move_to(line.end);
          line.index = line.text.size();
          break;
        case kEscape:
          line.start_afresh();
          break;
        case kRight:
          if (line.index < line.text.size()) {
            ++line.index;
            // Code 28 moves the cursor right. It goes through echo() so that start and end follow
            // if the screen scrolls.
            line.echo("\x1C");
          }
          break;
        case kLeft:
          if (line.index > 0) {
            --line.index;
            put_char(kLeft);
          }
          break;
        case kBreakKey:
          stop_on_break();
        case kInsert:
          insert_mode_ = !insert_mode_;
          break;
        case kBackspace:
          // Steps back onto the previous character first, as delete_at_index() removes the one
          // under the cursor.
          if (line.index > 0) {
            --line.index;
            put_char(kLeft);
            line.delete_at_index();
          }
          break;
        case kDelete:
          if (line.index < line.text.size()) line.delete_at_index();
          break;
        case kTab:
          line.tab();
          break;
        default:
          line.enter(code);
          break;
      }
    }
    // Enter ends the line where the cursor stands.
    line_end();
    // The whole text counts, including what lies right of the cursor. An empty line gives an empty
    // text, while "a,b" has something after its item and is asked for again.
    if (auto item = read_item(line.text)) return std::move(*item);
    for (const char c : std::string_view("?Redo from start"))
      put_char(static_cast<std::uint8_t>(c));
    line_end();
  }
}

void Screen::on_break() {
  machine_.speaker().silence(machine_.now());
  // The run is not ended here; key_wait sees the flag and hands out kBreakKey.
  break_pending_.store(true);
}

void Screen::stop_on_break() {
  constexpr std::string_view kReport = "*Break*";
  // Code 13 is the carriage return, which puts the report on a line of its own.
  put_char(kEnter);
  for (const char c : kReport)
    put_char(static_cast<std::uint8_t>(c));
  run_.report = kReport;
  finish_run(EndKind::break_key);
}

void Screen::refusal_sound() {
  play_tone(1000, 32);
  play_tone(500, 32);
}

}  // namespace screen
