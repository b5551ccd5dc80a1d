// The whole program in a real terminal: tmux runs it in a pane of a given size, types into
// it with send-keys and reads its screen back with capture-pane.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/testing/help_page.hpp"
#include "host/terminal/tests/dump_adapter.hpp"
#include "host/terminal/tests/process_threads.hpp"
#include "pc/colors.hpp"
#include "pc/cp437.hpp"

namespace {

using namespace std::chrono_literals;

// Runs the program inside private tmux servers and checks what a user would see: screen text,
// colours, terminal settings, bells and recorded sound. Each test starts a pane, types keys into
// it and polls captures of its screen, since the program draws on its own time. The tmux commands
// go through one shell helper, and small parsers turn their output into lines, coloured cells or
// tone runs to compare. Tests about the state the terminal is left in put a shell in the pane, so
// something is still there to look at once the program has ended. A wait must come before each
// check that depends on earlier keys, as sending keys does not wait for their effect.
struct CommandResult {
  // Stays -1 when the pipe can't be opened, so a test for 0 also catches that failure.
  int status = -1;
  std::string output;
};

// Runs the command through the shell and reads to the end of its output before pclose collects the
// status, so it blocks until the command is done. The status is the raw wait status, not the exit
// code: 0 means a clean exit with 0, but exit code 1 does not read as 1. The redirection is added
// at the end of the text, so in a list of commands it covers the last one.
CommandResult run(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), got);
  result.status = ::pclose(pipe);
  return result;
}

// A file that is missing or can't be opened gives an empty string, the same as an empty file.
// Callers that need the file to exist must check for that themselves.
std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Makes one shell word of any text by closing the quotes around each single quote: a'b becomes
// 'a'\''b'. It can be nested when a command passes through two parsers.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// A final newline adds no empty line, but blank lines in between are kept: "a\n\nb\n" gives a, an
// empty line and b. Index n is therefore screen row n of a capture, counted from 0.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The terminal columns that the UTF-8 text before byte `at` takes.
std::size_t columns_before(const std::string& text, std::size_t at) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the three bytes E2 96 80
  // count as one column. This holds for characters one column wide, and `at` must not be beyond
  // the end of the text.
  std::size_t columns = 0;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++columns;
  return columns;
}

// Starting with env fixes the colour and locale variables whatever the tests inherit, and lets a
// caller put another env with its own settings in front.
std::string program() {
  return std::string("env COLORTERM=truecolor LC_ALL=C.UTF-8 ") + DOMINO_COLORS_EXECUTABLE;
}

// Waits, a bounded time, until `ready` holds.
bool wait_for(const std::function<bool()>& ready, std::chrono::milliseconds limit = 10s) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < give_up) {
    if (ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return ready();
}

// A tmux server of its own, on a private socket, with one pane; killed at the end.
class TmuxPane {
 public:
  // The process id and the counter keep sockets apart between test processes and between panes of
  // one process. The empty configuration file keeps the user's tmux settings out. The result of
  // the start is not looked at here, so a failed start shows as the first wait running out.
  TmuxPane(int columns, int rows, const std::string& command) {
    static int count = 0;
    socket_ = ::testing::TempDir() + "domino-tmux-" + std::to_string(::getpid()) + "-" +
              std::to_string(++count);
    tmux("-f /dev/null new-session -d -s t -x " + std::to_string(columns) + " -y " +
         std::to_string(rows) + " " + quoted(command));
  }
  // Killing the server also ends whatever still runs in the pane, so a test may return at any
  // point without leaving a program behind.
  ~TmuxPane() {
    tmux("kill-server");
    std::remove(socket_.c_str());
  }

  CommandResult tmux(const std::string& arguments) const {
    return run("tmux -S " + quoted(socket_) + " " + arguments);
  }
  std::string capture(bool with_colors = false) const {
    // -N keeps the blanks at the ends of lines, which have colours too.
    return tmux(std::string("capture-pane -t t -p") + (with_colors ? " -e -N" : "")).output;
  }
  std::string display(const std::string& format) const {
    auto text = tmux("display-message -t t -p " + quoted(format)).output;
    while (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }
  // A key that tmux did not take fails the test here, not as a wait for the screen later.
  void type(const std::string& text) const { send_keys("-l " + quoted(text)); }
  void press(const std::string& keys) const { send_keys(keys); }
  // Types each line and Enter after it: "R12", "0", "2" enter the three colours.
  void type_lines(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) {
      type(line);
      press("Enter");
    }
  }

  // Waits, a bounded time, until `ready` holds for the screen.
  bool wait_until(const std::function<bool(const std::string&)>& ready,
                  std::chrono::milliseconds limit = 10s, bool with_colors = false) const {
    // The steady clock keeps the limit right when the system time is changed. The deadline is
    // checked before each capture, so a wait can overrun by one capture and one pause.
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
      if (ready(capture(with_colors))) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // The text must lie within one screen row, as a capture has a newline between rows. Text that is
  // already on the screen ends the wait at once, so it proves nothing about keys sent just before.
  bool wait_for_text(const std::string& text, std::chrono::milliseconds limit = 10s) const {
    return wait_until(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; }, limit);
  }

 private:
  void send_keys(const std::string& keys) const {
    const CommandResult sent = tmux("send-keys -t t " + keys);
    EXPECT_EQ(sent.status, 0) << "send-keys " << keys << ": " << sent.output;
  }

  std::string socket_;
};

class TerminalInTmux : public ::testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running. A shell that can't find tmux returns a
  // status other than 0, just as a failing tmux does.
  void SetUp() override {
    if (run("tmux -V").status != 0) GTEST_SKIP() << "tmux is not installed";
  }
};

// A cell of capture-pane -e: its character and its 24-bit colours, if any were set.
struct StyledCell {
  char32_t character = U' ';
  // Empty means the terminal's default colour, which never equals a palette entry in a comparison.
  std::optional<pc::Rgb> fg, bg;
};

// Decodes one character and moves `at` past it; `at` must be inside the text. The mask keeps the
// lead byte's payload: for E2 96 80, extra is 2 and the mask 0x0F, giving 2, then 0x96, then
// 0x2580. Text that ends inside a character stops the loop early.
char32_t next_utf8(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra && at < text.size(); ++i)
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return value;
}

// The colours are kept outside the loop over the lines because a colour set on one row stays in
// force on the next until a sequence changes it.
std::vector<std::vector<StyledCell>> styled_rows(const std::string& capture) {
  std::vector<std::vector<StyledCell>> rows;
  std::optional<pc::Rgb> fg, bg;
  for (const std::string& line : lines_of(capture)) {
    std::vector<StyledCell> row;
    for (std::size_t at = 0; at < line.size();) {
      if (line[at] == '\x1b' && at + 1 < line.size() && line[at + 1] == '[') {
        // Relies on each sequence being one of colours or attributes, which ends in m; other
        // escape sequences must not occur in the capture.
        const std::size_t end = line.find('m', at);
        std::vector<int> codes;
        std::stringstream parameters(line.substr(at + 2, end - at - 2));
        for (std::string code; std::getline(parameters, code, ';');)
          codes.push_back(code.empty() ? 0 : std::stoi(code));
        for (std::size_t i = 0; i < codes.size(); ++i) {
          const int code = codes[i];
          if (code == 0) fg = bg = std::nullopt;
          if (code == 39) fg = std::nullopt;
          if (code == 49) bg = std::nullopt;
          // A 24-bit colour takes five codes, as in 38;2;255;255;255, so four more must follow the
          // 38 or 48. 38 sets the foreground and 48 the background.
          if ((code == 38 || code == 48) && i + 4 < codes.size() + 0 && codes[i + 1] == 2) {
            const pc::Rgb rgb{static_cast<std::uint8_t>(codes[i + 2]),
                              static_cast<std::uint8_t>(codes[i + 3]),
                              static_cast<std::uint8_t>(codes[i + 4])};
            (code == 38 ? fg : bg) = rgb;
            // Skips the codes just used. Otherwise a component of 0 would be taken for a reset and
            // one of 39 or 49 for a default colour.
            i += 4;
          }
        }
        at = end + 1;
        continue;
      }
      row.push_back({next_utf8(line, at), fg, bg});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST_F(TerminalInTmux, TheStartScreenIsReadableIn80x25) {
  TmuxPane pane(80, 25, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("H for help")) << pane.capture();
  const std::string screen = pane.capture();
  for (const char* text : {"Current values:", "Press:", "Q to quit", "R to enter new values",
                           "H for help", "SCORE", "Me", "You"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << " in\n" << screen;
  // The three labels with their values 8, 1 and 3, the colons in one column.
  const auto rows = lines_of(screen);
  // The rows are indexed up to 4 below, so a short capture must end the test here.
  ASSERT_GT(rows.size(), 4u);
  const struct {
    std::size_t row;
    const char *label, *value;
  } labels[] = {{2, "Background color (0-15)", ": 8"},
                {3, "Palette number (0,1)", ": 1"},
                {4, "Domino color  (1,2,3)", ": 3"}};
  for (const auto& label : labels) {
    const std::string& row = rows[label.row];
    EXPECT_NE(row.find(label.label), std::string::npos) << row;
    const std::size_t value = row.find(label.value);
    ASSERT_NE(value, std::string::npos) << row;
    // The find result is a byte offset; converting it to columns keeps multi-byte characters to
    // the left from shifting it.
    EXPECT_EQ(columns_before(row, value), 62u) << row;
  }
  // The program has the alternate screen and has hidden the cursor. Tests that check how the
  // terminal is given back expect the reverse, "0 1".
  EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "1 0");
}

TEST_F(TerminalInTmux, NewValuesAreShownAfterTheirEntry) {
  TmuxPane pane(80, 25, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("H for help"));
  pane.type_lines({"R12", "0", "2"});
  ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
    const auto rows = lines_of(screen);
    return rows.size() > 4 && rows[2].find(": 12") != std::string::npos &&
           rows[3].find(": 0") != std::string::npos && rows[4].find(": 2") != std::string::npos;
  })) << pane.capture();
}

TEST_F(TerminalInTmux, TheHelpPageIsShownExactlyInItsColors) {
  TmuxPane pane(80, 25, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("H for help"));
  pane.type("H");
  ASSERT_TRUE(pane.wait_for_text("Press any key to continue")) << pane.capture();
  const auto rows = lines_of(pane.capture());
  ASSERT_GE(rows.size(), 25u);
  for (std::size_t row = 0; row < 22; ++row) {
    std::string expected(app::testing::kHelpPage[row]);
    while (!expected.empty() && expected.back() == ' ')
      expected.pop_back();
    EXPECT_EQ(rows[row], expected) << "row " << row + 1;
  }
  EXPECT_EQ(rows[22], "");
  EXPECT_EQ(rows[23], "");
  EXPECT_EQ(rows[24], "Press any key to continue");

  // High intensity white on blue, every character and every blank.
  const pc::Rgb white = pc::kColors[15];
  const pc::Rgb blue = pc::kColors[1];
  const auto styled = styled_rows(pane.capture(true));
  int characters = 0;
  for (std::size_t row = 0; row < 25 && row < styled.size(); ++row) {
    for (const StyledCell& cell : styled[row]) {
      EXPECT_EQ(cell.bg, blue) << "row " << row + 1;
      if (cell.character != U' ') {
        EXPECT_EQ(cell.fg, white) << "row " << row + 1;
        ++characters;
      }
    }
  }
  int expected_characters = 0;
  for (const std::string_view line : app::testing::kHelpPage)
    for (const char c : line)
      expected_characters += c != ' ';
  EXPECT_EQ(characters, expected_characters);

  pane.type("x");
  ASSERT_TRUE(pane.wait_for_text("H for help"));
}

// A shell in the pane, so that what the terminal is left in can be seen after the run.
class ShellRun {
 public:
  // `tmux_options` are set for the pane before the tool starts.
  explicit ShellRun(const std::string& options, const std::vector<std::string>& tmux_options = {})
      : pane_(80, 25, "env PS1='$ ' bash --norc --noprofile"),
        before_(temporary("before")),
        after_(temporary("after")) {
    for (const std::string& option : tmux_options)
      pane_.tmux("set-option -p -t t " + option);
    pane_.type("stty -g >" + before_ + "; " + program() + " " + options +
               "; echo EXIT=$?; stty -g >" + after_ + "; echo DO''NE");
    pane_.press("Enter");
  }
  ~ShellRun() {
    std::remove(before_.c_str());
    std::remove(after_.c_str());
  }
  const TmuxPane& pane() const { return pane_; }
  // The marker is typed as DO''NE, so only the shell's output shows it whole.
  bool finished() const { return pane_.wait_for_text("DONE"); }
  bool terminal_settings_restored() const {
    return file_text(before_) == file_text(after_) && !file_text(before_).empty();
  }
  // The process that runs the tool: the shell's child.
  pid_t tool_pid() const {
    const std::string shell = pane_.display("#{pane_pid}");
    const auto found = run("pgrep -P " + shell).output;
    return found.empty() ? -1 : static_cast<pid_t>(std::stol(found));
  }
  // For a run that did not end: the pane, and what each of the tool's threads waits in.
  std::string report() const {
    std::string text = pane_.capture();
    const pid_t tool = tool_pid();
    if (tool < 0) return text + "(the tool has ended)\n";
    text += "the tool's threads:\n";
    for (const std::string& thread : host::terminal::testing::thread_states(tool))
      text += "  " + thread + "\n";
    // The terminal's mode, which process group has it, and where its cursor is.
    const std::string tty = pane_.display("#{pane_tty}");
    text += "the pane's terminal: " + run("stty -a -F " + quoted(tty)).output;
    const int terminal = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int waiting = -1;
    if (terminal >= 0) {
      if (::ioctl(terminal, FIONREAD, &waiting) != 0) waiting = -1;
      ::close(terminal);
    }
    text += "bytes typed and not yet read: " + std::to_string(waiting) + "\n";
    text += run("ps -o pid,pgid,tpgid,stat,wchan:20,args -t " + quoted(tty)).output;
    text += "cursor at " + pane_.display("#{cursor_x},#{cursor_y}") + "\n";
    return text;
  }

 private:
  static std::string temporary(const std::string& name) {
    static int count = 0;
    return ::testing::TempDir() + "stty-" + std::to_string(::getpid()) + "-" +
           std::to_string(++count) + "-" + name;
  }
  TmuxPane pane_;
  std::string before_, after_;
};

TEST_F(TerminalInTmux, QuitGivesTheTerminalBackAsItWas) {
  ShellRun shell("--terminal");
  ASSERT_TRUE(shell.pane().wait_for_text("H for help"));
  EXPECT_EQ(shell.pane().display("#{alternate_on} #{cursor_flag}"), "1 0");
  shell.pane().type("Q");
  ASSERT_TRUE(shell.finished()) << shell.report();
  const std::string screen = shell.pane().capture();
  EXPECT_NE(screen.find("$ stty -g"), std::string::npos) << screen;  // the normal screen
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  EXPECT_EQ(shell.pane().display("#{alternate_on} #{cursor_flag}"), "0 1");
  EXPECT_TRUE(shell.terminal_settings_restored());
}

// tmux takes an application string for the pane's title: the graphics queries must leave
// the title alone, also where only tmux's own device attributes tell that it is there
// (no TMUX in the environment, a TERM of xterm's, as through su or SSH).
TEST_F(TerminalInTmux, TheStartUpQueriesLeaveThePaneTitleAlone) {
  for (const std::string prefix : {"", "env -u TMUX TERM=xterm-256color "}) {
    SCOPED_TRACE(prefix);
    // The sleep keeps the pane open after the tool quits; without it the pane and its server would
    // end and there would be no title left to read.
    TmuxPane pane(80, 25, prefix + program() + " --terminal; sleep 30");
    // A pane's title is its host's name until a program sets another.
    const std::string title = pane.display("#{host}");
    ASSERT_TRUE(pane.wait_for_text("H for help"));
    pane.type("Q");
    ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
      return screen.find("H for help") == std::string::npos;
    }));
    EXPECT_EQ(pane.display("#{pane_title}"), title);
  }
}

TEST_F(TerminalInTmux, CtrlCAtATypedLineEndsWithBreakPrintedAfterTheRun) {
  ShellRun shell("--terminal");
  ASSERT_TRUE(shell.pane().wait_for_text("H for help"));
  shell.pane().type("R5");
  // A break overtakes the keys typed before it: one that came before the program had
  // read the R would be taken at the command prompt, as a key that is no command.
  ASSERT_TRUE(shell.pane().wait_for_text(": 5")) << shell.pane().capture();
  shell.pane().press("C-c");
  ASSERT_TRUE(shell.finished()) << shell.report();
  const std::string screen = shell.pane().capture();
  EXPECT_NE(screen.find("*Break*"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Enter Background color (0-15) : 5 ?"), std::string::npos) << screen;
  EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
  EXPECT_EQ(shell.pane().display("#{alternate_on} #{cursor_flag}"), "0 1");
  EXPECT_TRUE(shell.terminal_settings_restored());
}

// Without an alternate screen (GNU screen's default, here tmux's option off) the end
// leaves a clean screen: no board, and each line after the run from column 1, the report
// of a break at its top.
TEST_F(TerminalInTmux, WithoutAnAlternateScreenTheEndLeavesNoBoard) {
  for (const bool with_break : {false, true}) {
    SCOPED_TRACE(with_break ? "Ctrl-C" : "Q");
    ShellRun shell("--terminal", {"alternate-screen off"});
    ASSERT_TRUE(shell.pane().wait_for_text("H for help"));
    if (with_break) {
      shell.pane().type("R5");
      ASSERT_TRUE(shell.pane().wait_for_text(": 5"));
      shell.pane().press("C-c");
    } else {
      shell.pane().type("Q");
    }
    ASSERT_TRUE(shell.finished()) << shell.report();
    const std::string screen = shell.pane().capture();
    // No braille of the board's drawings; after a break its text is the report.
    for (char32_t dots = U'\u2801'; dots <= U'\u28FF'; ++dots)
      ASSERT_EQ(screen.find(pc::utf8_encode(dots)), std::string::npos) << screen;
    if (!with_break) {
      EXPECT_EQ(screen.find("SCORE"), std::string::npos) << screen;
    }
    const auto rows = lines_of(screen);
    bool told = false;
    for (const std::string& row : rows) {
      if (row.find("Last setting:") != std::string::npos) {
        EXPECT_TRUE(row.starts_with("Last setting:")) << screen;
        told = true;
      }
      if (row.find("EXIT=") != std::string::npos) {
        EXPECT_TRUE(row.starts_with("EXIT=0")) << screen;
      }
    }
    EXPECT_TRUE(told) << screen;
    if (with_break) {
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows[0], "") << screen;  // the frame's edge, a drawing, as a blank line
      ASSERT_GT(rows.size(), 2u);
      EXPECT_EQ(rows[2], " Enter Background color (0-15) : 5 ?") << screen;
    }
    EXPECT_TRUE(shell.terminal_settings_restored());
  }
}

// GNU screen as Debian sets it up has no alternate screen: the run shows the board in
// text, says under it that the colours are screen's approximations (it takes no palette),
// and Q leaves a clean screen with the lines after the run from column 1.
TEST_F(TerminalInTmux, InGnuScreenTheEndLeavesACleanScreen) {
  if (run("screen -v").output.find("Screen version") == std::string::npos)
    GTEST_SKIP() << "GNU screen is not installed";
  // Debian's settings, but for a session that ends with its terminal rather than staying
  // on detached.
  const std::string settings =
      ::testing::TempDir() + "screenrc-" + std::to_string(::getpid());
  std::ofstream(settings) << "source /etc/screenrc\nautodetach off\n";
  TmuxPane pane(80, 26, "env PS1='$ ' screen -c " + quoted(settings) + " bash --norc --noprofile");
  ASSERT_TRUE(pane.wait_for_text("$")) << pane.capture();  // the prompt
  pane.type("LC_ALL=C.UTF-8 " + std::string(DOMINO_COLORS_EXECUTABLE) +
            " --terminal; echo EXIT=$?; echo DO''NE");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_for_text("H for help")) << pane.capture();
  ASSERT_TRUE(pane.wait_for_text("The colors shown are this terminal's approximations"))
      << pane.capture();
  pane.type("Q");
  ASSERT_TRUE(pane.wait_for_text("DONE")) << pane.capture();
  const std::string screen = pane.capture();
  EXPECT_EQ(screen.find("H for help"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("SCORE"), std::string::npos) << screen;
  const auto rows = lines_of(screen);
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(rows[0].starts_with("The colors shown are this terminal's approximations")) << screen;
  bool told = false;
  for (const std::string& row : rows) {
    if (row.find("Last setting:") != std::string::npos) {
      EXPECT_TRUE(row.starts_with("Last setting:")) << screen;
      told = true;
    }
  }
  EXPECT_TRUE(told) << screen;
  EXPECT_NE(screen.find("\nEXIT=0\n"), std::string::npos) << screen;
  pane.type("exit");
  pane.press("Enter");
  std::remove(settings.c_str());
}

// An image asked for in tmux goes through its passthrough where that is on, and leaves
// the pane's title alone; where it is off, the run is refused in one line.
TEST_F(TerminalInTmux, AForcedImageGoesOnlyThroughThePassthrough) {
  for (const bool passthrough : {false, true}) {
    SCOPED_TRACE(passthrough ? "passthrough on" : "passthrough off");
    ShellRun shell("--terminal --terminal-graphics kitty",
                   {std::string("allow-passthrough ") + (passthrough ? "on" : "off")});
    const std::string title = shell.pane().display("#{host}");
    if (passthrough) {
      // The board goes to the terminal outside; the pane shows the border's cells only.
      ASSERT_TRUE(shell.pane().wait_until([](const std::string& screen) {
        return screen.find("stty -g") == std::string::npos;
      })) << shell.pane().capture();
      shell.pane().type("Q");
    }
    ASSERT_TRUE(shell.finished()) << shell.report();
    const std::string screen = shell.pane().capture();
    if (passthrough) {
      EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    } else {
      // One line, wrapped by the pane's 80 columns.
      EXPECT_NE(screen.find("domino-colors: --terminal-graphics kitty: tmux passes images on to "
                            "its terminal\nonly with its allow-passthrough option on\nEXIT"),
                std::string::npos)
          << screen;
      EXPECT_NE(screen.find("EXIT=2"), std::string::npos) << screen;
    }
    EXPECT_EQ(shell.pane().display("#{pane_title}"), title);
    EXPECT_TRUE(shell.terminal_settings_restored());
  }
}

TEST_F(TerminalInTmux, SigtermAndSighupGiveTheTerminalBack) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    ShellRun shell("--terminal");
    ASSERT_TRUE(shell.pane().wait_for_text("H for help"));
    const pid_t tool = shell.tool_pid();
    ASSERT_GT(tool, 0);
    ASSERT_EQ(::kill(tool, signal_number), 0);
    ASSERT_TRUE(shell.finished()) << shell.report();
    EXPECT_EQ(shell.pane().display("#{alternate_on} #{cursor_flag}"), "0 1") << signal_number;
    EXPECT_TRUE(shell.terminal_settings_restored()) << signal_number;
  }
}

// Ctrl-Z (the terminal's suspend character) and SIGTSTP suspend the run as a full-screen
// program does: the terminal is given back while the shell has it, and after fg it is
// taken over again, drawn whole, and reads raw keys as before.
TEST_F(TerminalInTmux, ASuspendedRunGivesTheTerminalBackAndTakesItAgainOnFg) {
  const auto settings = [](const std::string& name) {
    return ::testing::TempDir() + "suspend-" + std::to_string(::getpid()) + "-" + name;
  };
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTSTP" : "Ctrl-Z");
    TmuxPane pane(80, 25, "env PS1='$ ' bash --norc --noprofile");
    pane.type("stty -g >" + settings("before") + "; " + program() + " --terminal");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for_text("H for help")) << pane.capture();
    if (by_signal) {
      const std::string tool =
          run("pgrep -P " + pane.display("#{pane_pid}")).output;
      ASSERT_FALSE(tool.empty());
      ASSERT_EQ(::kill(static_cast<pid_t>(std::stol(tool)), SIGTSTP), 0);
    } else {
      pane.press("C-z");
    }
    ASSERT_TRUE(pane.wait_for_text("Stopped")) << pane.capture();
    EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "0 1");
    pane.type("stty -g >" + settings("stopped") + "; echo STO''PPED");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for_text("STOPPED")) << pane.capture();
    EXPECT_EQ(file_text(settings("stopped")), file_text(settings("before")));

    pane.type("fg");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for_text("H for help")) << pane.capture();
    EXPECT_EQ(pane.display("#{alternate_on} #{cursor_flag}"), "1 0");
    const std::string screen = pane.capture();
    EXPECT_EQ(screen.find("Stopped"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Current values:"), std::string::npos) << screen;
    // A key without Enter: raw again.
    pane.type("H");
    ASSERT_TRUE(pane.wait_for_text("Press any key to continue")) << pane.capture();
    pane.type("x");
    ASSERT_TRUE(pane.wait_for_text("H for help"));
    pane.type("Q");
    // The shell's line is typed once the tool has given the terminal back and printed its
    // end line: the tool reads what arrives with the Q, and the keys after the Q would be
    // its own and lost.
    ASSERT_TRUE(pane.wait_for_text("Last setting:")) << pane.capture();
    pane.type("stty -g >" + settings("after") + "; echo DO''NE");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for_text("DONE")) << pane.capture();
    EXPECT_EQ(file_text(settings("after")), file_text(settings("before")));
    EXPECT_FALSE(file_text(settings("before")).empty());
    for (const char* name : {"before", "stopped", "after"})
      std::remove(settings(name).c_str());
  }
}

TEST_F(TerminalInTmux, EachToneRingsTheBellOnce) {
  const std::string bells = ::testing::TempDir() + "bells-" + std::to_string(::getpid());
  std::remove(bells.c_str());
  // No audio device (SDL's dummy driver is none): the bell stands in for the speaker.
  TmuxPane pane(80, 25, "env SDL_AUDIODRIVER=dummy " + program() + " --terminal");
  pane.tmux("set -g remain-on-exit on");  // the pane kept after the end, to tell it
  pane.tmux("set -g bell-action any");
  pane.tmux("set-hook -g alert-bell " + quoted("run-shell " + quoted("echo >>" + bells)));
  ASSERT_TRUE(pane.wait_for_text("H for help"));
  // x is no command: a beep. Up at a field: the refusal sound, two tones.
  pane.type("x");
  pane.type("R");
  pane.press("Up");
  const auto bells_rung = [&] {
    const auto lines = lines_of(file_text(bells));
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), ""));
  };
  ASSERT_TRUE(wait_for([&] { return bells_rung() >= 3; })) << bells_rung() << " bells";
  // Then the end: once the program has ended, every bell it rang has reached tmux, and a
  // line that tmux writes after that comes after their lines.
  pane.press("Enter Enter Enter");
  pane.type("Q");
  ASSERT_TRUE(wait_for([&] { return pane.display("#{pane_dead}") == "1"; })) << pane.capture();
  pane.tmux("run-shell " + quoted("echo end >>" + bells));
  ASSERT_TRUE(wait_for([&] {
    const auto lines = lines_of(file_text(bells));
    return std::count(lines.begin(), lines.end(), "end") == 1;
  })) << file_text(bells);
  EXPECT_EQ(bells_rung(), 3u);
  std::remove(bells.c_str());
}

// A stretch of sound in raw 16-bit mono PCM: where it starts and ends, and its pitch. The
// band-limited wave may pass a crossing on a sample of exactly 0, or two; three in a row
// are silence.
struct SoundRun {
  // The end is one past the last sample, so the length is the difference of the two.
  std::size_t first_sample, end_sample;
  double frequency_hz;
};

std::vector<SoundRun> sound_runs(const std::string& pcm, int sample_rate) {
  std::vector<std::int16_t> samples(pcm.size() / 2);
  // Nothing may have reached the device yet, and an empty vector has no storage to copy to.
  if (!samples.empty()) std::memcpy(samples.data(), pcm.data(), samples.size() * 2);
  const auto silence_at = [&](std::size_t i) {
    return i + 3 > samples.size() ||
           (samples[i] == 0 && samples[i + 1] == 0 && samples[i + 2] == 0);
  };
  std::vector<SoundRun> runs;
  for (std::size_t at = 0; at < samples.size();) {
    if (samples[at] == 0) {
      ++at;
      continue;
    }
    std::size_t end = at;
    int flips = 0;
    while (end < samples.size() && (samples[end] != 0 || !silence_at(end))) {
      if (end > at && (samples[end] > 0) != (samples[end - 1] > 0)) ++flips;
      ++end;
    }
    const double seconds = static_cast<double>(end - at) / sample_rate;
    runs.push_back({at, end, flips / 2.0 / seconds});
    at = end;
  }
  return runs;
}

// What SDL's disk driver plays into a FIFO, kept across each opening of the device (a
// plain file would start afresh at each: the device is closed after a second of silence).
class DiskAudioCapture {
 public:
  explicit DiskAudioCapture(std::string path) : path_(std::move(path)) {
    ::mkfifo(path_.c_str(), 0600);
    // Open for writing too, so that the driver's closing is no end of the stream.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 && ::pipe(stop_) == 0) reader_ = std::thread([this] { read_all(); });
  }
  ~DiskAudioCapture() {
    if (reader_.joinable()) {
      [[maybe_unused]] const auto told = ::write(stop_[1], "", 1);
      reader_.join();
      ::close(stop_[0]);
      ::close(stop_[1]);
    }
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  DiskAudioCapture(const DiskAudioCapture&) = delete;
  DiskAudioCapture& operator=(const DiskAudioCapture&) = delete;

  const std::string& path() const { return path_; }
  std::string pcm() {
    const std::lock_guard hold(lock_);
    return pcm_;
  }

 private:
  void read_all() {
    pollfd ready[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      if (::poll(ready, 2, -1) < 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        const std::lock_guard hold(lock_);
        pcm_.append(buffer, static_cast<std::size_t>(got));
      } else if (ready[1].revents != 0) {
        return;  // all read
      }
    }
  }

  std::string path_;
  int fd_ = -1;
  int stop_[2] = {-1, -1};
  std::thread reader_;
  std::mutex lock_;
  std::string pcm_;
};

TEST_F(TerminalInTmux, TonesPlayOnTheAudioDeviceWhereThereIsOne) {
  // SDL's disk driver stands in for a sound card: it writes what it plays to a file.
  const std::string pcm_path = ::testing::TempDir() + "tones-" + std::to_string(::getpid());
  const std::string bells = pcm_path + ".bells";
  std::remove(pcm_path.c_str());
  std::remove(bells.c_str());
  DiskAudioCapture capture(pcm_path);
  {
    TmuxPane pane(80, 25,
                  "env -u SSH_CONNECTION -u SSH_TTY SDL_AUDIODRIVER=disk "
                  "SDL_DISKAUDIOFILE=" +
                      pcm_path + " " + program() + " --terminal");
    pane.tmux("set -g remain-on-exit on");  // the pane kept after the end, to tell it
    pane.tmux("set -g bell-action any");
    pane.tmux("set-hook -g alert-bell " + quoted("run-shell " + quoted("echo >>" + bells)));
    ASSERT_TRUE(pane.wait_for_text("H for help"));
    // The device is looked for beside the run once the board is up, and a tone before it
    // is found rings the bell. It is found once the driver has written (silence: it opens
    // paused) and the thread that looked for it has ended; the program takes it on before
    // it reads another key. SDL's own threads are named after it.
    const auto pid = static_cast<pid_t>(std::stol(pane.display("#{pane_pid}")));
    const auto threads_but_sdls = [&] {
      const auto names = host::terminal::testing::thread_names(pid);
      return std::count_if(names.begin(), names.end(),
                           [](const std::string& name) { return name.rfind("SDL", 0) != 0; });
    };
    ASSERT_TRUE(wait_for([&] { return !capture.pcm().empty() && threads_but_sdls() == 1; }))
        << "the device never found: " << capture.pcm().size() << " bytes written, "
        << ::testing::PrintToString(host::terminal::testing::thread_names(pid));
    const int rate = 48000;
    // A sound has ended once 10 ms of silence follow it on the device.
    const auto sounds_ended = [&](std::size_t count) {
      return wait_for([&] {
        const std::string pcm = capture.pcm();
        const auto runs = sound_runs(pcm, rate);
        return runs.size() >= count && runs.back().end_sample + rate / 100 <= pcm.size() / 2;
      });
    };
    pane.type("x");  // a beep: 800 Hz for 128 units
    ASSERT_TRUE(sounds_ended(1)) << "the beep";
    pane.type("R");
    pane.press("Up");  // the refusal sound: 1000 Hz then 500 Hz, 32 units each
    ASSERT_TRUE(sounds_ended(2)) << "the refusal";
    pane.press("Enter Enter Enter");
    pane.type("Q");
    ASSERT_TRUE(pane.wait_until(
        [](const std::string& screen) { return screen.find("H for help") == std::string::npos; }));
    ASSERT_TRUE(wait_for([&] { return pane.display("#{pane_dead}") == "1"; }));
  }
  const std::string pcm = capture.pcm();
  const int rate = 48000;
  const auto runs = sound_runs(pcm, rate);
  ASSERT_EQ(runs.size(), 2u) << "the beep, then the two tones of the refusal without a gap ("
                            << lines_of(file_text(bells)).size() << " bells, "
                            << pcm.size() / 2 << " samples)";
  const double unit_s = 2048.0 / 1193180.0;
  const auto seconds = [&](const SoundRun& run) {
    return static_cast<double>(run.end_sample - run.first_sample) / rate;
  };
  EXPECT_NEAR(runs[0].frequency_hz, 1193180 / (1193180 / 800), 8);
  EXPECT_NEAR(seconds(runs[0]), 128 * unit_s, 0.005);
  EXPECT_NEAR(seconds(runs[1]), 64 * unit_s, 0.005);
  // The refusal's halves: 1000 Hz, then 500 Hz.
  const std::size_t half = (runs[1].first_sample + runs[1].end_sample) / 2;
  const auto first_half =
      sound_runs(pcm.substr(2 * runs[1].first_sample, 2 * (half - runs[1].first_sample)), rate);
  const auto second_half = sound_runs(pcm.substr(2 * half, 2 * (runs[1].end_sample - half)), rate);
  ASSERT_EQ(first_half.size(), 1u);
  ASSERT_EQ(second_half.size(), 1u);
  EXPECT_NEAR(first_half[0].frequency_hz, 1000, 20);
  EXPECT_NEAR(second_half[0].frequency_hz, 500, 10);
  // With sound, no bell.
  EXPECT_EQ(file_text(bells), "");
  std::remove(bells.c_str());
}

TEST_F(TerminalInTmux, AKeyScriptIsTypedFirst) {
  TmuxPane pane(80, 25, program() + " --terminal --keys 'R7{Enter}{Enter}{Enter}'");
  // The first value alone is not enough: the help prompt must be there too, which shows that the
  // script's last Enter has been taken.
  ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
    const auto rows = lines_of(screen);
    return rows.size() > 2 && rows[2].find(": 7") != std::string::npos &&
           screen.find("H for help") != std::string::npos;
  })) << pane.capture();
  // The real keyboard takes over.
  pane.type("H");
  ASSERT_TRUE(pane.wait_for_text("Press any key to continue"));
}

TEST_F(TerminalInTmux, ALoneEscIsTheEscKeyAndArrowsAreTheirKeys) {
  TmuxPane pane(80, 25, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("H for help"));
  pane.type("R123");
  // Makes sure the digits are on the screen first; otherwise the wait for them to vanish could
  // succeed before they were ever drawn.
  ASSERT_TRUE(pane.wait_for_text(": 123"));
  pane.press("Escape");  // blanks the typed text once the terminal has been quiet
  // Waiting here also keeps the next keys apart from the Esc byte, which begins the sequences of
  // the arrow keys too.
  ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
    return screen.find(": 123") == std::string::npos;
  })) << pane.capture();
  // Left, then 5 overwrites the 2 of "12": the line reads 15.
  pane.type("12");
  pane.press("Left");
  pane.type("5");
  pane.press("Enter Enter Enter");
  ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
    const auto rows = lines_of(screen);
    return rows.size() > 2 && rows[2].find(": 15") != std::string::npos &&
           screen.find("H for help") != std::string::npos;
  })) << pane.capture();
}

TEST_F(TerminalInTmux, AResizeRedrawsEverythingInTheNewSize) {
  TmuxPane pane(80, 25, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("H for help"));
  pane.tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(pane.wait_for_text("This terminal is 60 x 20;")) << pane.capture();
  EXPECT_NE(pane.capture().find("80 x 25 characters."), std::string::npos) << pane.capture();
  pane.tmux("resize-window -t t -x 120 -y 40");
  // The 80 x 25 layout centred: 20 columns and 7 rows in.
  ASSERT_TRUE(pane.wait_until([](const std::string& screen) {
    const auto rows = lines_of(screen);
    if (rows.size() <= 8) return false;
    const std::size_t at = rows[8].find("Current values:");
    // The text is at row 1, column 2 of the layout. In 120 x 40 the margins are (120 - 80) / 2 =
    // 20 columns and (40 - 25) / 2 = 7 whole rows, which gives row 8, column 22.
    return at != std::string::npos && columns_before(rows[8], at) == 22;
  })) << pane.capture();
}

TEST_F(TerminalInTmux, HalfBlocksMatchTheHeadlessPicturePixelForPixel) {
  const std::string keys = "R12{Enter}0{Enter}2{Enter}";
  const auto dump = host::terminal::testing::headless_dump(keys);
  const auto adapter = host::terminal::testing::adapter_from_dump(dump);
  std::vector<std::string> pixels;
  for (const auto& row : dump["pixels"])
    pixels.push_back(row.get<std::string>());

  // tmux tells cells of 16 x 32 pixels: the picture at 4:3 takes 320 x 120 of them, each
  // pixel a column across and 1.2 half cells down.
  TmuxPane pane(320, 120, program() + " --terminal");
  ASSERT_TRUE(pane.wait_for_text("\u2580"));
  pane.type_lines({"R12", "0", "2"});
  int mismatches = 0;
  const bool matched = pane.wait_until(
      [&](const std::string& capture) {
        const auto rows = styled_rows(capture);
        mismatches = 0;
        for (int half = 0; half < 240; ++half) {
          const int y = half * 200 / 240;  // the scan line this half cell shows
          for (int x = 0; x < 320; ++x) {
            const auto& row = rows.size() > std::size_t(half / 2) ? rows[std::size_t(half / 2)]
                                                                  : std::vector<StyledCell>{};
            std::optional<pc::Rgb> shown;
            if (std::size_t(x) < row.size()) {
              const StyledCell& cell = row[std::size_t(x)];
              shown = cell.character == U'\u2580' && half % 2 == 0 ? cell.fg : cell.bg;
            }
            const auto value =
                static_cast<std::uint8_t>(pixels[std::size_t(y)][std::size_t(x)] - '0');
            if (shown != pc::kColors[pc::graphics_color(adapter.color_select(), value)])
              ++mismatches;
          }
        }
        return mismatches == 0;
      },
      10s, true);
  EXPECT_TRUE(matched) << mismatches << " pixels differ";
}

}  // namespace
