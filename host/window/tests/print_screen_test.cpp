// Where PrintScreen puts its picture, and how it names it.

#include "host/window/print_screen.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace host::window {
namespace {

namespace fs = std::filesystem;

// Gives each test a home folder of its own on the real file system, with a configuration folder
// and two places for pictures. The code under test sees this home only through the environment
// function handed to it, so the user's real settings play no part.
class PrintScreenFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep apart tests that run at the same time.
    home = fs::path(::testing::TempDir()) /
           ("print-screen-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so remains of an earlier run are cleared first.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Bilder");
    fs::create_directories(home / "elsewhere");
  }
  void TearDown() override {
    // One test takes the write permission from this folder. It is given back here, as remove_all
    // could not delete a file left inside without it.
    fs::permissions(home / "elsewhere", fs::perms::owner_all);
    fs::remove_all(home);
  }

  void user_dirs(const std::string& text, const fs::path& config) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a test reads it.
    std::ofstream(config / "user-dirs.dirs") << text;
  }

  Environment environment(std::map<std::string, std::string> values) const {
    // The map is captured by value because the returned function outlives the parameter. A name
    // that is not in it gives nullopt, which keeps an unset variable distinct from an empty one.
    return [values](const char* name) -> std::optional<std::string> {
      const auto found = values.find(name);
      if (found == values.end()) return std::nullopt;
      return found->second;
    };
  }

  fs::path home;
};

TEST_F(PrintScreenFolder, FollowsTheUsersPicturesFolderElseTheWorkingFolder) {
  const std::string h = home.string();
  const struct {
    const char* what;
    std::string user_dirs;  // written to ~/.config/user-dirs.dirs when not empty
    std::map<std::string, std::string> environment;
    // The value "." stands for the working folder, the last resort when no usable pictures folder
    // is named.
    fs::path expected;
  } cases[] = {
      {"the user's folder, under home",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {{"HOME", h}},
       home / "Bilder"},
      {"an absolute folder",
       "XDG_PICTURES_DIR=\"" + h + "/elsewhere\"\n",
       {{"HOME", h}},
       home / "elsewhere"},
      {"the last line wins",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/elsewhere\"\n",
       {{"HOME", h}},
       home / "elsewhere"},
      {"the file before the environment",
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       {{"HOME", h}, {"XDG_PICTURES_DIR", h + "/elsewhere"}},
       home / "Bilder"},
      {"the environment without the file",
       "",
       {{"HOME", h}, {"XDG_PICTURES_DIR", h + "/elsewhere"}},
       home / "elsewhere"},
      {"home itself means none", "XDG_PICTURES_DIR=\"$HOME\"\n", {{"HOME", h}}, "."},
      {"a folder that is not there", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", {{"HOME", h}}, "."},
      {"a line of another form", "XDG_PICTURES_DIR=Bilder\n", {{"HOME", h}}, "."},
      {"nothing said", "", {{"HOME", h}}, "."},
      {"no home either", "", {}, "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, a case with no file of its own would read the one left by the case before.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (!c.user_dirs.empty()) user_dirs(c.user_dirs, home / ".config");
    EXPECT_EQ(pictures_folder(environment(c.environment)), c.expected);
  }
  // $XDG_CONFIG_HOME holds the file when it is set.
  fs::create_directories(home / "config");
  // The two files name different folders, so the answer shows which of them was read.
  user_dirs("XDG_PICTURES_DIR=\"$HOME/elsewhere\"\n", home / "config");
  user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home / ".config");
  EXPECT_EQ(pictures_folder(environment({{"HOME", h}, {"XDG_CONFIG_HOME", h + "/config"}})),
            home / "elsewhere");
}

// Something other than a small file in the configuration's place is passed over at once:
// a FIFO would hold the open until a writer came, /dev/zero would fill the memory.
TEST_F(PrintScreenFolder, PassesOverAConfigurationThatIsNoSmallFile) {
  const std::string h = home.string();
  const fs::path dirs = home / ".config" / "user-dirs.dirs";
  // The environment names elsewhere while the files written below name Bilder, so the result shows
  // whether the configuration was passed over or read.
  const auto env = environment({{"HOME", h}, {"XDG_PICTURES_DIR", h + "/elsewhere"}});
  const auto replace_with = [&](const std::function<void()>& make) {
    // Removes a link itself and not its target, so /dev/zero is left alone.
    fs::remove(dirs);
    make();
  };
  // A failed ASSERT returns only from this lambda; the test itself goes on to the next check.
  replace_with([&] { ASSERT_EQ(::mkfifo(dirs.c_str(), 0600), 0); });
  EXPECT_EQ(pictures_folder(env), home / "elsewhere") << "a FIFO";
  replace_with([&] { fs::create_symlink("/dev/zero", dirs); });
  EXPECT_EQ(pictures_folder(env), home / "elsewhere") << "a link to /dev/zero";
  replace_with([&] { fs::create_directory(dirs); });
  EXPECT_EQ(pictures_folder(env), home / "elsewhere") << "a folder";
  // Over the bound: a valid line at its end is not read.
  replace_with([&] {
    // The filler is 71680 bytes of one comment line, so the setting after it is well formed and
    // only the size can rule it out.
    std::ofstream(dirs) << std::string(70 * 1024, '#') << "\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  });
  EXPECT_EQ(pictures_folder(env), home / "elsewhere") << "a large file";
  // Through a link to a small file it is read as ever.
  replace_with([&] {
    std::ofstream(home / "dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    fs::create_symlink(home / "dirs", dirs);
  });
  EXPECT_EQ(pictures_folder(env), home / "Bilder") << "a link to a small file";
}

// Windows saving in the same second, at the same moment: every picture under a name of its
// own, none replaced, no temporary file left.
TEST_F(PrintScreenFolder, SavesAtTheSameMomentEachUnderANameOfItsOwn) {
  // Zeroed fields mean January, as tm_mon counts from 0, and midnight; the day counts from 1 and
  // has to be set. Hence 20260101-000000 in the names below.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mday = 1;
  pc::Image picture;
  picture.width = 320;
  picture.height = 200;
  constexpr int kSaves = 40;
  // Sized in advance, so that each thread writes an element of its own and needs no lock.
  std::vector<PrintScreen> results(kSaves);
  {
    std::vector<std::jthread> savers;
    std::atomic<bool> go{false};
    for (int i = 0; i < kSaves; ++i) {
      // The index is captured by value, since the loop changes it while the threads run.
      savers.emplace_back([&, i] {
        pc::Image mine = picture;
        // A picture each, told apart by its colour.
        mine.pixels.assign(320 * 200, pc::Rgb{static_cast<std::uint8_t>(i), 0, 0});
        while (!go.load()) std::this_thread::yield();
        results[static_cast<std::size_t>(i)] = save_print_screen(mine, 1, home / "Bilder", local);
      });
    }
    go = true;
  }
  std::set<fs::path> paths;
  for (const PrintScreen& result : results) {
    ASSERT_TRUE(result.saved) << result.message;
    paths.insert(result.path);
  }
  // A set drops duplicates, so 40 entries mean that no two saves reported the same path.
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(kSaves));
  std::set<fs::path> files;
  for (const auto& entry : fs::directory_iterator(home / "Bilder"))
    files.insert(entry.path());
  // Equality works both ways: a reported picture that is missing fails, and so does a stray
  // temporary file.
  EXPECT_EQ(files, paths);
  EXPECT_TRUE(paths.contains(home / "Bilder" / "domino-colors-20260101-000000.png"));
  // The first name has no number and the second ends in -2, so 40 saves without a gap end at -40.
  EXPECT_TRUE(paths.contains(home / "Bilder" / "domino-colors-20260101-000000-40.png"));
}

TEST_F(PrintScreenFolder, SavesUnderANameOfItsTimeAndNeverReplacesAPicture) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  // Months count from 0, so 11 is December and appears as 12 in the name.
  local.tm_mon = 11;
  local.tm_mday = 20;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_sec = 7;
  EXPECT_EQ(print_screen_name(local), "domino-colors-20261220-090507.png");

  pc::Image picture;
  picture.width = 320;
  picture.height = 200;
  picture.pixels.assign(320 * 200, pc::Rgb{0xAA, 0x55, 0x00});
  const fs::path folder = home / "Bilder";
  const PrintScreen first = save_print_screen(picture, 2, folder, local);
  // The same time and folder again: the name is taken, so this save has to move on to -2.
  const PrintScreen second = save_print_screen(picture, 2, folder, local);
  ASSERT_TRUE(first.saved) << first.message;
  ASSERT_TRUE(second.saved) << second.message;
  EXPECT_EQ(first.path, folder / "domino-colors-20261220-090507.png");
  EXPECT_EQ(second.path, folder / "domino-colors-20261220-090507-2.png");
  EXPECT_NE(first.message.find(first.path.string()), std::string::npos) << first.message;
  EXPECT_GT(fs::file_size(first.path), 0u);

  // A folder that cannot be written: no file, and a line that says why.
  if (::geteuid() != 0) {
    // Without the write permission no file can be created here, while read and execute still let
    // is_empty look inside below. Root is not bound by these bits, hence the condition.
    fs::permissions(home / "elsewhere", fs::perms::owner_read | fs::perms::owner_exec);
    const PrintScreen refused = save_print_screen(picture, 1, home / "elsewhere", local);
    EXPECT_FALSE(refused.saved);
    EXPECT_NE(refused.message.find("cannot save the screen"), std::string::npos);
    // The reason has to fit on one line.
    EXPECT_EQ(refused.message.find('\n'), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home / "elsewhere"));
  }
  // This folder was never created, and the save must report that instead of making it.
  const PrintScreen missing = save_print_screen(picture, 1, home / "gone", local);
  EXPECT_FALSE(missing.saved);
  EXPECT_NE(missing.message.find("cannot save the screen"), std::string::npos);
  EXPECT_NE(missing.message.find("No such file"), std::string::npos) << missing.message;
}

}  // namespace
}  // namespace host::window
