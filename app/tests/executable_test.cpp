// The executable as a user or a script runs it: what it prints, and its exit status, for the
// host's own options and for the ends of a headless run.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "executable-" + std::to_string(::getpid()) + "-" + name;
}

// `arguments` go through the shell as written, after the shell commands of `before`;
// standard output goes where the redirection `output` says when there is one (">>log"; it is
// then not read back), standard input comes from `input`.
Outcome run_tool(const std::string& arguments, const std::string& before = "",
                 const std::string& output = "", const std::string& input = "/dev/null") {
  const std::string out = scratch("stdout");
  const std::string err = scratch("stderr");
  const std::string command = before + std::string(DOMINO_COLORS_EXECUTABLE) + " " + arguments +
                              " <" + input + " " + (output.empty() ? ">" + out : output) +
                              " 2>" + err;
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output.empty() ? file_text(out) : "",
                  file_text(err)};
  if (output.empty()) std::remove(out.c_str());
  std::remove(err.c_str());
  return outcome;
}

// Bytes in a shell word, written with printf's escapes: "$(printf '\033')" is an Esc.
std::string printed(const std::string& escapes) {
  return "\"$(printf -- '" + escapes + "')\"";
}

// True when every byte is printable, or part of a UTF-8 character: nothing that a terminal
// would take as a command.
bool printable(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte != 0x7F && byte < 0x80;
  });
}

TEST(Executable, BadHostValuesAreOneNamedLineAndStatus2BeforeAnythingRuns) {
  const std::string dump = scratch("bad.json");
  const std::string keys = scratch("keys");
  const std::string keys_link = scratch("keys-link");
  const std::string unclosed = scratch("unclosed.keys");
  const std::string long_waits = scratch("waits.keys");
  const std::string stdout_link = scratch("stdout-link.csv");
  std::filesystem::remove(stdout_link);
  std::filesystem::create_symlink("/dev/stdout", stdout_link);
  std::ofstream(keys, std::ios::binary) << "Q";
  std::filesystem::remove(keys_link);
  std::filesystem::create_symlink(keys, keys_link);
  // An unclosed token at the start of a long file, and more than 1000 days of waits.
  std::ofstream(unclosed, std::ios::binary) << "{" << std::string(1 << 20, 'a');
  {
    std::ofstream waits(long_waits, std::ios::binary);
    for (int day = 0; day <= 1000; ++day)
      waits << "{Wait 86400000}";
  }
  const struct {
    std::string arguments;
    std::string named;
  } cases[] = {
      {"--launch-mode 8", "--launch-mode"},
      // A knob the monitor lacks, or out of its range, as a card on an RGBI monitor.
      {"--headless --keys Q --dump " + dump + " --monitor amber --hue 10", "--hue"},
      {"--headless --keys Q --dump " + dump + " --monitor composite --saturation 201",
       "--saturation"},
      {"--headless --keys '{Char 256}' --dump " + dump, "{Char 256}"},
      {"--headless --keys-file /nonexistent/keys --dump " + dump, "--keys-file"},
      {"--headless --keys Q --dump /nonexistent/out.json", "--dump"},
      {"--headless --keys Q --dump " + dump + " --screenshot /nonexistent/out.png", "--screenshot"},
      {"--headless --keys Q --dump " + ::testing::TempDir(), "--dump"},
      // Two options that name one file, whichever way it is written.
      {"--headless --keys-file " + keys + " --dump " + keys, "'--keys-file' and '--dump'"},
      {"--headless --keys-file " + keys_link + " --screenshot " + keys, "'--keys-file' and '--screenshot'"},
      {"--headless --keys Q --dump " + dump + " --screenshot " +
           std::filesystem::path(dump).parent_path().string() + "/./" +
           std::filesystem::path(dump).filename().string(),
       "'--dump' and '--screenshot'"},
      {"--contact-sheet " + dump + " --contact-sheet-data " + dump,
       "'--contact-sheet' and '--contact-sheet-data'"},
      // Two outputs on one descriptor, however it is named, would be mixed into one.
      {"--headless --keys Q --dump - --screenshot -", "both write to standard output"},
      {"--headless --keys Q --dump /dev/stdout --screenshot /dev/fd/1",
       "both write to standard output"},
      {"--contact-sheet - --contact-sheet-data " + stdout_link, "both write to standard output"},
      {"--headless --keys Q --dump /dev/fd/7", "Bad file descriptor"},
      {"--headless --keys Q --dump /dev/stdin", "Bad file descriptor"},
      // Key files that cannot be read, or never end.
      {"--headless --keys-file " + ::testing::TempDir(), "--keys-file"},
      {"--headless --keys-file /proc/self/mem", "--keys-file"},
      {"--headless --keys-file /dev/zero --dump " + dump, "--keys-file"},
      // What the user wrote is quoted short, its control bytes escaped.
      {printed("--bogus\\033[31m"), "'--bogus\\e[31m'"},
      {"--headless --keys " + printed("{\\033]2;X\\007}"), "'{\\e]2;X\\a}'"},
      {"--headless --keys-file " + unclosed, "'{aaaaaaaa"},
      {"--launch-mode " + printed("\\3777"), "'\\xFF7'"},
      // Overlong forms, a surrogate and a value past U+10FFFF are no UTF-8.
      {"--headless --keys " + printed("\\300\\257"), "'\\xC0\\xAF'"},
      {"--headless --keys " + printed("a\\340\\200\\200"), "'\\xE0\\x80\\x80'"},
      {"--headless --keys " + printed("\\355\\240\\200"), "'\\xED\\xA0\\x80'"},
      {"--headless --keys " + printed("\\364\\220\\200\\200"), "'\\xF4\\x90\\x80\\x80'"},
      // The clock holds any script whose waits stay within 1000 days.
      {"--headless --keys-file " + long_waits + " --dump " + dump, "1000 days"},
      {"--contact-sheet-data " + dump + " --keys Q", "--keys"},
      {"--contact-sheet-data " + dump + " --headless --dump " + dump, "--dump"},
      {"--contact-sheet-data " + dump + " --window", "--window"},
      {"--contact-sheet " + dump + ".png --contact-sheet-data " + dump + ".txt",
       "--contact-sheet-data"},
      {"--contact-sheet /nonexistent/sheet.png --contact-sheet-data " + dump, "--contact-sheet"},
      // A setting out of range, short, long or not in decimal.
      {"--headless --setting 16,1,3 --dump " + dump, "'16,1,3'"},
      {"--headless --setting 8,2,3 --dump " + dump, "--setting"},
      {"--headless --setting 8,1,0 --dump " + dump, "--setting"},
      {"--headless --setting 8,1 --dump " + dump, "--setting"},
      {"--headless --setting 8,1,3, --dump " + dump, "--setting"},
      {"--headless --setting ' 8,1,3' --dump " + dump, "--setting"},
      {"--headless --setting 0x8,1,3 --dump " + dump, "--setting"},
      {"--headless --setting= --dump " + dump, "--setting"},
      {"--contact-sheet-data " + dump + " --setting 8,1,3", "--setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::remove(dump.c_str());
    const Outcome outcome = run_tool(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_LT(outcome.err.size(), 200u);
    EXPECT_TRUE(printable(outcome.err.substr(0, outcome.err.size() - 1))) << outcome.err;
    // Nothing ran, so nothing was written, and the key file is as it was.
    EXPECT_FALSE(std::ifstream(dump).is_open());
    EXPECT_EQ(file_text(keys), "Q");
    EXPECT_TRUE(std::filesystem::is_symlink(keys_link));
  }
  for (const std::string& path : {dump, keys, keys_link, unclosed, long_waits, stdout_link})
    std::remove(path.c_str());
}

TEST(Executable, EveryEndOfARunIsStatus0) {
  const std::string dump = scratch("end.json");
  for (const std::string keys : {"Q", "R{Break}", "", "{Break}{Break}"}) {
    SCOPED_TRACE(keys);
    const Outcome outcome = run_tool("--headless --keys '" + keys + "' --dump " + dump);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_NE(file_text(dump).find("\"end\":"), std::string::npos);
  }
  std::remove(dump.c_str());
  EXPECT_EQ(run_tool("--help").out.rfind("Usage: domino-colors", 0), 0u);
  EXPECT_EQ(run_tool("--version").status, 0);
}

// --help, also as -h, tells the keys as well as the options.
TEST(Executable, HelpTellsTheKeysOfTheToolAndOfTheHost) {
  const Outcome help = run_tool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(run_tool("-h").out, help.out);
  for (const char* told : {"R enters", "V puts", "H shows", "Q quits", "Alt+Enter", "PrintScreen",
                           "Ctrl+Pause", "Ctrl+ScrollLock", "--setting B,P,D", "-h, --help"}) {
    EXPECT_NE(help.out.find(told), std::string::npos) << told;
  }
}

// --setting B,P,D is the keys R<B>{Enter}<P>{Enter}<D>{Enter} typed before all others: the
// dump is the same to the byte, tones and time included, before --keys or a key file.
TEST(Executable, ASettingIsEnteredBeforeEveryOtherKey) {
  const std::string with_setting = scratch("setting.json");
  const std::string typed = scratch("typed.json");
  const std::string keys = scratch("setting.keys");
  std::ofstream(keys, std::ios::binary) << "V";
  const struct {
    std::string setting;  // --setting and what follows it
    std::string same;     // the same as a key script
  } cases[] = {
      {"12,1,3", "R12{Enter}1{Enter}3{Enter}"},
      {"0,0,1 --keys 'H '", "R0{Enter}0{Enter}1{Enter}H "},
      {"5,0,2 --keys R{Break}", "R5{Enter}0{Enter}2{Enter}R{Break}"},
      {"9,1,2 --keys-file " + keys, "R9{Enter}1{Enter}2{Enter}V"},
      {"15,1,1 --keys Q", "R15{Enter}1{Enter}1{Enter}Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(run_tool("--headless --dump " + with_setting + " --setting " + c.setting).status, 0);
    EXPECT_EQ(run_tool("--headless --dump " + typed + " --keys '" + c.same + "'").status, 0);
    EXPECT_EQ(file_text(with_setting), file_text(typed));
    EXPECT_NE(file_text(with_setting).find("\"end\":"), std::string::npos);
  }
  for (const std::string& path : {with_setting, typed, keys})
    std::remove(path.c_str());
}

// At the end of a run in the terminal, the setting then in force is told on standard
// output, after the terminal is given back: one line with the colours' names, its verdict
// and colours on the monitor, and the options that bring it back there. (util-linux's script gives the run a terminal.)
TEST(Executable, TheTerminalTellsTheLastSettingAtTheEnd) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  const struct {
    std::string arguments;
    std::string line;  // the whole line told, or empty for none
  } cases[] = {
      {"--setting 5,0,2 --keys Q",
       "Last setting: background 5 (magenta), palette 0 (green, red, brown), domino colour "
       "2 (red); 5,0,2 on RGBI: illegible (text 1.2 Lc 0, dominoes 1.2 Lc 0); lines lost: "
       "text 100%, dominoes 100%; colours #AA00AA #00AA00 #AA0000 #AA5500; again with: "
       "domino-colors --setting 5,0,2"},
      // What the keys entered after it, read from the tool at the end: V puts palette 1 and
      // domino colour 3 back, and keeps the background that R would show.
      {"--setting 5,0,2 --keys 'R12{Enter}{Enter}{Enter}VQ'",
       "Last setting: background 12 (light red), palette 1 (light cyan, light magenta, high "
       "intensity white), domino colour 3 (high intensity white); 12,1,3 on RGBI: poor "
       "(text 3.1 Lc 63, dominoes 3.1 Lc 63); colours #FF5555 #55FFFF #FF55FF #FFFFFF; "
       "again with: domino-colors --setting 12,1,3"},
      {"--setting 5,0,2 --keys 'R12{Enter}{Enter}{Enter}Q'",
       "Last setting: background 12 (light red), palette 0 (light green, light red, "
       "yellow), domino colour 2 (light red); 12,0,2 on RGBI: illegible (text 2.9 Lc 58, "
       "dominoes 1.0 Lc 0); lines lost: dominoes 100%; colours #FF5555 #55FF55 #FF5555 "
       "#FFFF55; again with: domino-colors --setting 12,0,2"},
      // On another monitor, the options that choose it and its knobs come with it.
      {"--setting 5,0,2 --monitor composite --card old --hue -20 --contrast 90 --keys Q",
       "Last setting: background 5 (magenta), palette 0 (green, red, brown), domino colour "
       "2 (red); 5,0,2 on composite, old card (hue -20, contrast 90): illegible (text 1.1 Lc 0, dominoes 1.2 Lc "
       "0); lines lost: text 57%, dominoes 94%; colours #901699 #037F00 #852D20 #326400; "
       "again with: domino-colors --setting 5,0,2 --monitor composite --card old --hue -20 "
       "--contrast 90"},
      {"--setting 5,0,2 --monitor amber --brightness 0 --keys Q",
       "Last setting: background 5 (magenta), palette 0 (green, red, brown), domino colour "
       "2 (red); 5,0,2 on amber, new card: illegible (text 1.5 Lc 0, dominoes 1.3 Lc 0); "
       "lines lost: text 100%, dominoes 100%; colours #4F3700 #5C3F00 #3B2900 #734F00; "
       "again with: domino-colors --setting 5,0,2 --monitor amber"},
      // An error end: the report, then the setting.
      {"--keys 'R{Break}{Wait 10}x'",
       "Last setting: background 8 (gray), palette 1 (light cyan, light magenta, high "
       "intensity white), domino colour 3 (high intensity white); 8,1,3 on RGBI: readable "
       "(text 7.5 Lc 91, dominoes 7.5 Lc 91); colours #555555 #55FFFF #FF55FF #FFFFFF; "
       "again with: domino-colors --setting 8,1,3"},
      // On another monitor: its verdict and colours, and the options that bring it back.
      {"--setting 9,1,3 --monitor amber --card old --keys Q",
       "Last setting: background 9 (light blue), palette 1 (light cyan, light magenta, high "
       "intensity white), domino colour 3 (high intensity white); 9,1,3 on amber, old card: "
       "poor (text 2.4 Lc 21, dominoes 2.4 Lc 24); lines lost: text 30%, dominoes 35%; "
       "colours #9F6E00 #9D6C00 #A06E00 #FFB000; again with: domino-colors --setting 9,1,3 "
       "--monitor amber --card old"},
  };
  const std::string out = scratch("script-out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string inner = std::string(DOMINO_COLORS_EXECUTABLE) + " --terminal " + c.arguments;
    std::string quoted_inner;
    for (const char ch : inner) quoted_inner += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    const std::string command = "TERM=xterm script -qec '" + quoted_inner + "' /dev/null </dev/null >" +
                                out + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string text = file_text(out);
    const auto at = text.find("Last setting:");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at, text.find_first_of("\r\n", at) - at), c.line);
  }
  // Not a terminal: no line.
  EXPECT_EQ(run_tool("--headless --setting 5,0,2 --keys Q").out, "");
  std::remove(out.c_str());
}

// Closed standard descriptors are /dev/null for the run, so nothing the host opens takes
// their place; output that has nowhere to go is an error.
TEST(Executable, ClosedStandardDescriptorsAreNullDevices) {
  const std::string dump = scratch("closed.json");
  const std::string err = scratch("closed-stderr");
  const struct {
    std::string arguments;  // with the redirections
    int status;
    std::string err;
  } cases[] = {
      {"--help >&- 2>" + err, 1, "domino-colors: cannot write to standard output: it is closed\n"},
      {"--version >&- 2>" + err, 1, "domino-colors: cannot write to standard output: it is closed\n"},
      {"--contact-sheet-data - >&- 2>" + err, 1,
       "domino-colors: cannot write the contact sheet data to standard output: it is closed\n"},
      {"--headless --dump - >&- 2>" + err, 1,
       "domino-colors: cannot write the dump to standard output: it is closed\n"},
      {"--headless --screenshot /dev/fd/1 >&- 2>" + err, 1,
       "domino-colors: cannot write the screenshot to standard output: it is closed\n"},
      {"--headless --keys-file - <&- 2>" + err, 2,
       "domino-colors: cannot read the key script from standard input: it is closed\n"},
      // Standard input by any of its names.
      {"--headless --keys-file /dev/stdin <&- 2>" + err, 2,
       "domino-colors: cannot read the key script from standard input: it is closed\n"},
      {"--headless --keys-file /proc/self/fd/0 <&- 2>" + err, 2,
       "domino-colors: cannot read the key script from standard input: it is closed\n"},
      // A whole run with all three closed: the dump is written, and its own error output
      // (none here) would go nowhere rather than into a file the host opened.
      {"--headless --keys 'R5{Enter}{Enter}{Enter}Q' --dump " + dump + " <&- >&- 2>&-", 0, ""},
      {"--terminal <&- >&- 2>" + err, 2,
       "domino-colors: standard input and output must be a terminal for --terminal\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::remove(err.c_str());
    const std::string command = std::string(DOMINO_COLORS_EXECUTABLE) + " " + c.arguments;
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status);
    EXPECT_EQ(file_text(err), c.err);
  }
  EXPECT_NE(file_text(dump).find("\"end\":\"normal\""), std::string::npos);
  std::remove(dump.c_str());
  std::remove(err.c_str());
}

TEST(Executable, AnOutputThatCannotBeWrittenAfterTheRunIsStatus1AndDestroysNothing) {
  const std::string old_dump = scratch("old.json");
  const std::string full_link = scratch("full-link.png");
  std::filesystem::remove(full_link);
  std::filesystem::create_symlink("/dev/full", full_link);
  const std::string kept = "{\"the\": \"old dump\"}\n";
  const struct {
    std::string arguments;
    std::string before;  // shell commands that set the scene
    std::string named;
    std::size_t lines = 1;  // one for each file that failed
  } cases[] = {
      // A device that is always full, named or through a link: written straight, kept.
      {"--screenshot /dev/full", "", "/dev/full"},
      {"--screenshot " + full_link, "", full_link},
      {"--dump /dev/full --screenshot " + full_link, "", full_link, 2},
      // A file size limit cuts the dump short as a full disk does: the old dump stays.
      {"--dump " + old_dump, "trap '' XFSZ; ulimit -f 4; ", old_dump},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::ofstream(old_dump, std::ios::binary) << kept;
    const Outcome outcome = run_tool("--headless --keys Q " + c.arguments, c.before);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), c.lines) << outcome.err;
    EXPECT_EQ(outcome.err.back(), '\n');
    EXPECT_EQ(file_text(old_dump), kept);
    EXPECT_TRUE(std::filesystem::is_symlink(full_link));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
  // Nothing is left beside the old dump: no temporary file, no part of a new one.
  const auto folder = std::filesystem::path(old_dump).parent_path();
  const std::string prefix = std::filesystem::path(scratch("")).filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(prefix) != std::string::npos) {
      EXPECT_TRUE(name == prefix + "old.json" || name == prefix + "full-link.png") << name;
    }
  }
  std::remove(old_dump.c_str());
  std::remove(full_link.c_str());
}

// A link that another user left in a sticky folder that anybody may write (as /tmp is) does
// not lead the tool's outputs to a file of that user's choosing, even when the system's own
// protection is off: refused before the run as any output that cannot be written.
TEST(Executable, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  const std::string shared = scratch("shared");
  const std::string target = scratch("shared-target.json");
  const std::string not_yet = scratch("shared-not-yet.png");
  std::filesystem::remove_all(shared);
  std::filesystem::remove(not_yet);
  ASSERT_TRUE(std::filesystem::create_directory(shared));
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::ofstream(target, std::ios::binary) << "root's own";
  std::filesystem::create_symlink(target, shared + "/out.json");
  std::filesystem::create_symlink(not_yet, shared + "/out.png");
  for (const char* name : {"/out.json", "/out.png"})
    ASSERT_EQ(::lchown((shared + name).c_str(), 65534, 65534), 0);
  const struct {
    std::string arguments;
    std::string named;
  } cases[] = {
      {"--dump " + shared + "/out.json", "--dump"},
      {"--screenshot " + shared + "/out.png", "--screenshot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome outcome = run_tool("--headless --keys Q " + c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find("option '" + c.named + "'"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("not following a link that another user owns"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  EXPECT_EQ(file_text(target), "root's own");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(not_yet)));
  std::filesystem::remove_all(shared);
  std::filesystem::remove(target);
}

// A process with no descriptor left for its output is told so before the work, not after
// it: the contact sheet is not made only to be lost.
TEST(Executable, AnOutputWithNoDescriptorLeftIsRefusedBeforeTheSheetIsMade) {
  const std::string png = scratch("no-descriptor.png");
  std::remove(png.c_str());
  // Descriptors that the test runner left open are closed first: the tool gets its three
  // standard ones and room for one more, enough to start and to open the file's folder.
  const Outcome outcome = run_tool("--contact-sheet " + png,
                                   "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; prlimit --nofile=4 ");
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("option '--contact-sheet': cannot write"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("Too many open files"), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(png));
}

// Standard output is written as the shell opened it: ">>" appends, and nothing is truncated.
TEST(Executable, TheDumpGoesToStandardOutputWhenNamedSoAppendingWhereItAppends) {
  const std::string log = scratch("log");
  for (const std::string path : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(path);
    std::ofstream(log, std::ios::binary) << "precious\n";
    const Outcome outcome = run_tool("--headless --keys Q --dump " + path, "", ">>" + log);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string text = file_text(log);
    EXPECT_EQ(text.rfind("precious\n{\"attrs\":", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  }
  // Two outputs into the appended file are refused before the run: the log stays.
  std::ofstream(log, std::ios::binary) << "precious\n";
  for (const std::string& other : {std::string("/dev/stdout"), log}) {
    SCOPED_TRACE(other);
    const Outcome outcome =
        run_tool("--headless --keys Q --dump - --screenshot " + other, "", ">>" + log);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_EQ(file_text(log), "precious\n");
  }
  std::remove(log.c_str());
}

// A dump, a screenshot or a comparison asked for without a front-end runs headless, even
// with a display named: the same files as with '--headless'.
TEST(Executable, TheHeadlessOutputsRunHeadlessWithoutAsking) {
  const std::string keys = "--keys 'R9{Enter}1{Enter}2{Enter}'";
  const Outcome asked = run_tool("--headless " + keys + " --dump -");
  ASSERT_EQ(asked.status, 0) << asked.err;
  const Outcome implied = run_tool(keys + " --dump -", "DISPLAY=:0 WAYLAND_DISPLAY=wayland-0 ");
  EXPECT_EQ(implied.status, 0) << implied.err;
  EXPECT_EQ(implied.out, asked.out);
  for (const std::string output : {"--screenshot", "--compare-monitors"}) {
    SCOPED_TRACE(output);
    const std::string picture = scratch("implied.png");
    const Outcome outcome = run_tool(keys + " " + output + " " + picture, "DISPLAY=:0 ");
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(file_text(picture).substr(1, 3), "PNG");
    std::remove(picture.c_str());
  }
}

// "-" is the standard streams for every file option, and "./-" a file of that name: the same
// bytes either way.
TEST(Executable, DashIsStandardOutputAndDotSlashDashAFile) {
  const std::string folder = scratch("dash");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string keys = "R12{Enter}0{Enter}2{Enter}";
  const struct {
    std::string option;
    std::string file;  // in the folder
  } cases[] = {
      {"--headless --keys '" + keys + "' --dump", "-"},
      {"--headless --keys '" + keys + "' --screenshot", "-"},
      {"--contact-sheet", "-"},
      {"--contact-sheet-data", "-.csv"},  // named by its format
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string in_folder = "cd " + folder + " && ";
    const Outcome piped = run_tool(c.option + " -", in_folder);
    const Outcome named = run_tool(c.option + " ./" + c.file, in_folder);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_GT(piped.out.size(), 100u);
    EXPECT_TRUE(file_text(folder + "/" + c.file) == piped.out);
    EXPECT_EQ(named.out, "");
    std::filesystem::remove(folder + "/" + c.file);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  // The key script from standard input, and from a file named "-".
  std::ofstream(folder + "/-", std::ios::binary) << keys;
  const Outcome typed = run_tool("--headless --keys '" + keys + "' --dump -");
  const Outcome piped = run_tool("--headless --keys-file - --dump -", "", "", folder + "/-");
  const Outcome from_file =
      run_tool("--headless --keys-file ./- --dump -", "cd " + folder + " && ");
  EXPECT_NE(typed.out.find("\"bios_mode\":4"), std::string::npos);
  EXPECT_TRUE(piped.out == typed.out);
  EXPECT_TRUE(from_file.out == typed.out);
  std::filesystem::remove_all(folder);
}

TEST(Executable, HelpAndVersionThatAreLostAreStatus1) {
  for (const std::string option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const Outcome outcome = run_tool(option, "", ">/dev/full");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
}

// A key script file of `bytes` bytes that ends in an unknown token, so that a run of it stops
// at once when it is read whole.
std::string key_file_of(std::size_t bytes) {
  const std::string path = scratch("long.keys");
  const std::string end = "{Bad}";
  std::ofstream file(path, std::ios::binary);
  const std::string line = std::string(99, 'v') + "\n";
  std::size_t left = bytes - end.size();
  for (; left >= line.size(); left -= line.size())
    file << line;
  file << std::string(left, 'v') << end;
  return path;
}

TEST(Executable, AKeyScriptFileHoldsUpTo64MiB) {
  constexpr std::size_t kLimit = std::size_t{64} << 20;
  const struct {
    std::size_t bytes;
    std::string named;
  } cases[] = {
      {kLimit, "'{Bad}'"},  // read whole, then checked
      {kLimit + 1, "64 MiB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string path = key_file_of(c.bytes);
    const Outcome outcome = run_tool("--headless --keys-file " + path);
    std::remove(path.c_str());
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
  }
}

TEST(Executable, AKeyScriptFileRunsInASmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' frames are larger";
#endif
  // The whole run, reading the file included, in a stack of 48 KiB.
  const std::string path = scratch("small-stack.keys");
  std::ofstream(path) << "R12{Enter}0{Enter}2{Enter}HxQ";
  const Outcome outcome = run_tool("--headless --keys-file " + path, "ulimit -s 48; ");
  std::remove(path.c_str());
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
}

TEST(Executable, RunningOutOfMemoryIsOneLineAndStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  // The executable starts in well under 45 MB of address space; the script does not fit.
  const std::string path = key_file_of(std::size_t{60} << 20);
  const Outcome outcome = run_tool("--headless --keys-file " + path, "ulimit -v 45000; ");
  std::remove(path.c_str());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "domino-colors: out of memory\n");
}

// Starts the executable with `arguments` and nothing on its standard streams (or standard
// output on `output`, standard error into the file `errors`), the signals at their defaults
// whatever this process does with them.
pid_t start_tool(const std::vector<std::string>& arguments, int output = -1,
                 const std::string& errors = "/dev/null") {
  std::vector<char*> argv{const_cast<char*>(DOMINO_COLORS_EXECUTABLE)};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0) {
    posix_spawn_file_actions_adddup2(&files, output, 1);
  } else {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&files, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int number : {SIGINT, SIGTERM, SIGHUP})
    sigaddset(&defaults, number);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  return child;
}

// The most memory the finished process `child` held at once, in KiB; -1 when it did not end
// with status 0.
long peak_memory_kib(pid_t child) {
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The dump keeps a bounded number of tones, whatever the script's length: the first and the
// last ones, and the count of those in between, so that a dump costs little more memory
// than the run without one.
TEST(Executable, ALongRunsDumpKeepsItsFirstAndLastTonesInLittleMemory) {
  // Each unknown key at the command prompt sounds one tone.
  constexpr std::size_t kTones = 200'000;
  const std::string keys = scratch("many-tones.keys");
  std::ofstream(keys, std::ios::binary) << std::string(kTones, 'Z');
  const std::string dump = scratch("many-tones.json");
  const long without = peak_memory_kib(start_tool({"--headless", "--keys-file", keys}));
  const long with = peak_memory_kib(start_tool({"--headless", "--keys-file", keys, "--dump", dump}));
  ASSERT_GT(without, 0);
  ASSERT_GT(with, 0);
  EXPECT_LE(with, 2 * without) << "KiB with the dump against without it";

  const std::string text = file_text(dump);
  std::size_t listed = 0;
  for (auto at = text.find("\"start_ms\""); at != std::string::npos;
       at = text.find("\"start_ms\"", at + 1))
    ++listed;
  EXPECT_EQ(listed, 10'000u);
  EXPECT_NE(text.find("\"tones_left_out\":" + std::to_string(kTones - 10'000)), std::string::npos);
  // The tones kept last end where the run stopped: the last one still sounds, at full length.
  EXPECT_NE(text.find("\"end\":\"waiting\""), std::string::npos);
  std::remove(keys.c_str());
  std::remove(dump.c_str());
}

// Whether the process has put a handler on `number` (its signals caught, as /proc tells).
bool catches(pid_t pid, int number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1) != 0;
    }
  }
  return false;
}

// The terminal front-end on a terminal that has stopped taking output (Ctrl-S, or a reader
// gone quiet): SIGTERM or SIGHUP ends the run without the end's last line holding it up.
TEST(Executable, ATerminationSignalEndsTheTerminalRunWhoseTerminalHasStoppedTaking) {
  for (const int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    int terminal = -1, device = -1;
    ASSERT_EQ(::openpty(&terminal, &device, nullptr, nullptr, &size), 0);
    for (const int fd : {terminal, device})
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int fd = 0; fd <= 2; ++fd)
        ::dup2(device, fd);
      ::setenv("TERM", "xterm", 1);
      ::execl(DOMINO_COLORS_EXECUTABLE, DOMINO_COLORS_EXECUTABLE, "--terminal",
              "--terminal-graphics", "text", "--setting", "5,0,2", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Its screen taken as drawn, once the run watches its signals; then nothing more.
    std::string shown;
    while (!catches(child, number) || shown.find("5") == std::string::npos) {
      pollfd ready{terminal, POLLIN, 0};
      if (::poll(&ready, 1, 50) > 0) {
        char piece[4096];
        const ssize_t got = ::read(terminal, piece, sizeof piece);
        if (got > 0) shown.append(piece, static_cast<std::size_t>(got));
      }
      ASSERT_EQ(::waitpid(child, nullptr, WNOHANG), 0) << "the run ended by itself";
    }
    ASSERT_EQ(::tcflow(device, TCOOFF), 0);
    ::kill(child, number);
    int status = -1;
    pid_t ended = 0;
    // Bounded far above the second the end may take, so that a hang fails rather than waits.
    for (int tries = 0; tries < 300 && ended == 0; ++tries) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(50ms);
    }
    if (ended == 0) {
      ::tcflow(device, TCOON);
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the run did not end while its terminal took nothing";
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::close(device);
    ::close(terminal);
  }
}

// How many bytes the process has read so far (its I/O counter); -1 once it has gone.
long long bytes_read_by(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TEST(Executable, AKillDuringTheRunLeavesNoDumpAndTheOldOneAsItWas) {
  // Twenty million keys, which take seconds to run once they are read. Each signal is sent
  // as soon as the process has read the whole script, so while the run goes on, and the
  // run must have been killed by it.
  const std::string keys = scratch("kill.keys");
  const std::size_t lines = 200'000;
  {
    std::ofstream file(keys, std::ios::binary);
    const std::string line = std::string(99, 'v') + "\n";
    for (std::size_t i = 0; i < lines; ++i)
      file << line;
  }
  const auto script_bytes = static_cast<long long>(lines * 100);
  const std::string dump = scratch("killed.json");
  const std::string kept = "{\"the\": \"old dump\"}\n";
  // SIGQUIT's core would only cost time.
  const rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  const struct {
    int signal;
    bool old_dump;
  } cases[] = {{SIGUSR1, false}, {SIGQUIT, true}, {SIGPIPE, false}, {SIGKILL, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::strsignal(c.signal));
    std::remove(dump.c_str());
    if (c.old_dump) std::ofstream(dump, std::ios::binary) << kept;
    const pid_t tool = start_tool({"--headless", "--keys-file", keys, "--dump", dump});
    ASSERT_GT(tool, 0);
    long long read = 0;
    while ((read = bytes_read_by(tool)) >= 0 && read < script_bytes)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(tool, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run was over before the signal";
    EXPECT_EQ(WTERMSIG(status), c.signal);
    if (c.old_dump) {
      EXPECT_EQ(file_text(dump), kept);
    } else {
      EXPECT_FALSE(std::filesystem::exists(dump));
    }
  }
  std::remove(dump.c_str());
  std::remove(keys.c_str());
}

std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Waits until the `count`th hidden file is made in the folder watched by `watch` (an
// inotify descriptor), or `limit` has passed; whether it was.
bool hidden_file_made(int watch, int count, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  int seen = 0;
  while (std::chrono::steady_clock::now() < until) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 10) <= 0) continue;
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0 && event->name[0] == '.' && ++seen == count) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

// SIGINT and SIGTERM at many moments of a contact sheet's run: spread over it, and just
// after each of its temporary files is made. Each file is whole or not there, and nothing
// else is.
TEST(Executable, ASignalAtAnyMomentOfTheSheetLeavesEachFileWholeOrAbsent) {
  const std::string folder = scratch("signalled");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string png = folder + "/out.png";
  const std::string csv = folder + "/out.csv";
  const std::vector<std::string> arguments{"--contact-sheet", png, "--contact-sheet-data", csv};
  // One whole run: the files as they must be, and the span over which to send the signals.
  const auto started = std::chrono::steady_clock::now();
  const pid_t whole_run = start_tool(arguments);
  ASSERT_GT(whole_run, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(whole_run, &status, 0), whole_run);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const auto span = std::chrono::steady_clock::now() - started;
  const std::string whole_png = file_text(png);
  const std::string whole_csv = file_text(csv);

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);
  constexpr int kTries = 24;
  int stopped = 0;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE(attempt);
    std::filesystem::remove(png);
    std::filesystem::remove(csv);
    const int number = attempt % 2 == 0 ? SIGINT : SIGTERM;
    char drained[4096];
    while (::read(watch, drained, sizeof drained) > 0) {
    }
    const pid_t child = start_tool(arguments);
    ASSERT_GT(child, 0);
    if (attempt < kTries / 2) {
      // The picture's temporary file or the data's, and a moment after, 0 to 2 ms.
      const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(10 * span) + 5s;
      const bool made = hidden_file_made(watch, 1 + attempt % 2, limit);
      if (made) std::this_thread::sleep_for(std::chrono::microseconds(attempt / 2 * 400));
    } else {
      const double share = 1.1 * (attempt - kTries / 2 + 0.5) / (kTries / 2);
      std::this_thread::sleep_for(
          std::chrono::duration_cast<std::chrono::microseconds>(span * share));
    }
    ::kill(child, number);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ended by the signal, or done before it came.
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), number);
      ++stopped;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const std::string& name : names_in(folder)) {
      ASSERT_TRUE(name == "out.png" || name == "out.csv") << name;
    }
    if (std::filesystem::exists(png)) {
      EXPECT_TRUE(file_text(png) == whole_png);
    }
    if (std::filesystem::exists(csv)) {
      EXPECT_TRUE(file_text(csv) == whole_csv);
    }
  }
  ::close(watch);
  EXPECT_GT(stopped, 0);
  std::filesystem::remove_all(folder);
}

// The bytes of `name` in the folder open as `folder`, whose path may be too long to name.
std::string text_at(int folder, const std::string& name) {
  const int file = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return "(not there)";
  std::string text;
  char piece[65536];
  for (ssize_t got; (got = ::read(file, piece, sizeof piece)) > 0;)
    text.append(piece, static_cast<std::size_t>(got));
  ::close(file);
  return text;
}

std::set<std::string> names_at(int folder) {
  std::set<std::string> names;
  DIR* listing = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  ::closedir(listing);
  return names;
}

// Runs the executable with `arguments` in the folder open as `folder`: its exit status and
// what it printed on standard error.
Outcome run_in(int folder, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(DOMINO_COLORS_EXECUTABLE)};
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const std::string err = scratch("deep-stderr");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addfchdir_np(&files, folder);
  Outcome outcome;
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  outcome.err = file_text(err);
  std::remove(err.c_str());
  return outcome;
}

TEST(Executable, OutputFilesWorkInAWorkingFolderDeeperThanPathMax) {
  const std::string top = scratch("deep");
  std::filesystem::remove_all(top);
  std::filesystem::create_directories(top);
  // 25 folders of 200 characters: about 5000 below the scratch folder, past PATH_MAX.
  const std::string step(200, 'd');
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int depth = 0; depth < 25 && folder >= 0; ++depth) {
    ::mkdirat(folder, step.c_str(), 0700);
    const int inner = ::openat(folder, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    folder = inner;
  }
  ASSERT_GE(folder, 0);
  const std::vector<std::string> keys{"--headless", "--keys", "R12{Enter}0{Enter}2{Enter}"};
  const auto with_keys = [&](std::vector<std::string> more) {
    more.insert(more.begin(), keys.begin(), keys.end());
    return more;
  };

  const Outcome sheet =
      run_in(folder, {"--contact-sheet", "x.png", "--contact-sheet-data", "x.csv"});
  EXPECT_EQ(sheet.status, 0) << sheet.err;
  const Outcome dumped = run_in(folder, with_keys({"--dump", "d.json", "--screenshot", "s.png"}));
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  // The same-file check still knows one file under two names, and through a link.
  ASSERT_EQ(::symlinkat("d.json", folder, "l"), 0);
  for (const auto& [dump, screenshot] : {std::pair<std::string, std::string>{"y", "./y"},
                                         {"l", "d.json"}}) {
    SCOPED_TRACE(dump + " " + screenshot);
    const Outcome twice = run_in(folder, with_keys({"--dump", dump, "--screenshot", screenshot}));
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("the same file"), std::string::npos) << twice.err;
  }

  EXPECT_EQ(names_at(folder), (std::set<std::string>{"d.json", "l", "s.png", "x.csv", "x.png"}));
  const std::string quoted_keys = "--headless --keys '" + keys[2] + "'";
  EXPECT_TRUE(text_at(folder, "x.png") == run_tool("--contact-sheet -").out);
  EXPECT_TRUE(text_at(folder, "x.csv") == run_tool("--contact-sheet-data -").out);
  EXPECT_TRUE(text_at(folder, "d.json") == run_tool(quoted_keys + " --dump -").out);
  EXPECT_TRUE(text_at(folder, "s.png") == run_tool(quoted_keys + " --screenshot -").out);
  ::close(folder);
  // Removed by a tool that goes down by descriptors too.
  EXPECT_EQ(std::system(("rm -rf " + top).c_str()), 0);
}

// A PNG is not written to a terminal, where its bytes would be taken as commands; text is.
TEST(Executable, APictureIsNotWrittenToATerminal) {
  // The device held open here too, so that the terminal does not hang up between the runs.
  int terminal = -1, held = -1;
  ASSERT_EQ(::openpty(&terminal, &held, nullptr, nullptr, nullptr), 0);
  for (const int fd : {terminal, held})
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  const std::string device = ::ptsname(terminal);
  const std::string link = scratch("terminal-link.png");
  std::filesystem::remove(link);
  std::filesystem::create_symlink(device, link);
  const std::string on_output = "will not write a PNG to the terminal on standard output";
  const struct {
    std::string arguments;
    int status;
    std::string said;
  } cases[] = {
      {"--headless --keys Q --screenshot -", 2, on_output},
      {"--contact-sheet /dev/stdout", 2, on_output},
      // A terminal named by its path, or through a link, is a terminal all the same.
      {"--headless --keys Q --screenshot " + device, 2,
       "option '--screenshot': will not write a PNG to the terminal '" + device + "'"},
      {"--headless --keys Q --compare-monitors " + link, 2,
       "option '--compare-monitors': will not write a PNG to the terminal '" + link + "'"},
      {"--contact-sheet " + device, 2,
       "option '--contact-sheet': will not write a PNG to the terminal '" + device + "'"},
      {"--headless --keys Q --dump -", 0, ""},
      {"--headless --keys Q --dump " + device, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The terminal is drained as the tool writes, so that a full one holds nothing up.
    std::string shown;
    std::atomic<bool> ended{false};
    std::thread reader([&] {
      char piece[4096];
      for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 20) > 0) {
          const ssize_t got = ::read(terminal, piece, sizeof piece);
          if (got > 0) shown.append(piece, static_cast<std::size_t>(got));
        } else if (ended) {
          break;
        }
      }
    });
    const Outcome outcome = run_tool(c.arguments, "", ">" + device);
    ended = true;
    reader.join();
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    if (c.status == 2) {
      EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
      EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
      EXPECT_EQ(shown, "");
    } else {
      EXPECT_NE(shown.find("{\"attrs\":"), std::string::npos);
    }
  }
  ::close(held);
  ::close(terminal);
  std::filesystem::remove(link);
}

// A reader that stops taking the output (a stalled pipe, a FIFO nobody reads) holds the run
// up only until a termination signal: the write ends, says so, and the status is 1.
TEST(Executable, ATerminationSignalEndsAWriteThatNoReaderTakes) {
  const std::string fifo = scratch("stalled-fifo");
  const std::string errors = scratch("stalled-stderr");
  std::remove(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "a FIFO by its name" : "standard output, a pipe");
    int ends[2] = {-1, -1};
    if (named) {
      ends[0] = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } else {
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    }
    ASSERT_GE(ends[0], 0);
    // A page of room, well under the dump's size.
    ASSERT_GT(::fcntl(ends[0], F_SETPIPE_SZ, 4096), 0);
    const pid_t child = start_tool({"--headless", "--keys", "Q", "--dump", named ? fifo : "-"},
                                   ends[1], errors);
    ASSERT_GT(child, 0);
    if (ends[1] >= 0) ::close(ends[1]);
    // Once the pipe is full, the tool is waiting for room that never comes.
    int held = 0;
    while (held < 4096 && ::waitpid(child, nullptr, WNOHANG) == 0) {
      std::this_thread::sleep_for(10ms);
      ::ioctl(ends[0], FIONREAD, &held);
    }
    EXPECT_EQ(held, 4096);
    ::kill(child, SIGTERM);
    // Bounded only so that a tool that hangs fails the test rather than stalling it.
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 2000 && ended == 0; ++waited) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(10ms);
    }
    if (ended == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "still writing 20 s after SIGTERM";
    }
    ::close(ends[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(file_text(errors).find("stopped by a signal before the reader took it all"),
              std::string::npos)
        << file_text(errors);
  }
  std::remove(fifo.c_str());
  std::remove(errors.c_str());
}

}  // namespace
