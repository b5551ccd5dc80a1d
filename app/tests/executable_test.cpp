// The executable as a user or a script runs it: what it prints, and its exit status, for the
// host's own options and for the ends of a headless run.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// `arguments` go through the shell as written.
Outcome run_tool(const std::string& arguments) {
  const std::string out = scratch("stdout");
  const std::string err = scratch("stderr");
  const std::string command =
      std::string(DOMINO_COLORS_EXECUTABLE) + " " + arguments + " </dev/null >" + out + " 2>" + err;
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

}  // namespace
