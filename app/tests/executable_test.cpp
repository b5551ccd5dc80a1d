// The executable as a user or a script runs it: what it prints, and its exit status, for the
// host's own options and for the ends of a headless run.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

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

// `arguments` go through the shell as written, after the shell commands of `before`.
Outcome run_tool(const std::string& arguments, const std::string& before = "") {
  const std::string out = scratch("stdout");
  const std::string err = scratch("stderr");
  const std::string command = before + std::string(DOMINO_COLORS_EXECUTABLE) + " " + arguments +
                              " </dev/null >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, file_text(out), file_text(err)};
  std::remove(out.c_str());
  std::remove(err.c_str());
  return outcome;
}

TEST(Executable, BadHostValuesAreOneNamedLineAndStatus2BeforeAnythingRuns) {
  const std::string dump = scratch("bad.json");
  const struct {
    std::string arguments;
    std::string named;
  } cases[] = {
      {"--launch-mode 8", "--launch-mode"},
      {"--headless --keys '{Char 256}' --dump " + dump, "{Char 256}"},
      {"--headless --keys-file /nonexistent/keys --dump " + dump, "--keys-file"},
      {"--headless --keys Q --dump /nonexistent/out.json", "--dump"},
      {"--headless --keys Q --dump " + dump + " --screenshot /nonexistent/out.png", "--screenshot"},
      {"--contact-sheet-data " + dump + " --keys Q", "--keys"},
      {"--contact-sheet-data " + dump + " --headless --dump " + dump, "--dump"},
      {"--contact-sheet-data " + dump + " --window", "--window"},
      {"--contact-sheet " + dump + ".png --contact-sheet-data " + dump + ".txt",
       "--contact-sheet-data"},
      {"--contact-sheet /nonexistent/sheet.png --contact-sheet-data " + dump, "--contact-sheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::remove(dump.c_str());
    const Outcome outcome = run_tool(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    // Nothing ran, so nothing was written.
    EXPECT_FALSE(std::ifstream(dump).is_open());
  }
  std::remove(dump.c_str());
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

TEST(Executable, TheDumpGoesToStandardOutputWhenNamedSo) {
  for (const std::string path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(path);
    const Outcome outcome = run_tool("--headless --keys Q --dump " + path);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out.rfind("{\"attrs\":", 0), 0u) << outcome.out.substr(0, 80);
    EXPECT_EQ(outcome.out.back(), '\n');
  }
}

}  // namespace
