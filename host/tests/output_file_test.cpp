// Files the host writes: whole or not at all, special files written straight, links kept,
// the process's own descriptors written as they are open.

#include "host/output_file.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A short name, so that messages quote the paths whole.
    static int made = 0;
    folder_ = fs::path(::testing::TempDir()) /
              ("out-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string at(const std::string& name) const { return (folder_ / name).string(); }

  static std::string text_of(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  static void make(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in the folder, so that a temporary file left behind shows.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path folder_;
};

TEST_F(OutputFile, ANewFileAndAReplacedOneHoldExactlyTheBytes) {
  const std::string path = at("out.json");
  const std::string bytes("{\"a\":1}\n\0\xFF", 10);
  EXPECT_EQ(host::write_output_file(path, bytes), std::nullopt);
  EXPECT_EQ(text_of(path), bytes);

  // The replacement keeps the old file's permissions, and is a new file in its place.
  ::chmod(path.c_str(), 0640);
  EXPECT_EQ(host::write_output_file(path, "short"), std::nullopt);
  EXPECT_EQ(text_of(path), "short");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names(), std::vector<std::string>{"out.json"});
}

// A POSIX access list as the system keeps it in its extended attribute: a version, then
// each entry's tag, permissions and id, in the order of their tags.
std::string access_list(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
      bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

std::optional<std::string> attribute(const std::string& path, const char* name) {
  char value[512];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

// A replaced file's permissions are the old one's: its permission bits, its access list (or
// none, where the folder would give a new file one) and the user's own extended attributes.
TEST_F(OutputFile, AReplacedFileKeepsTheOldOnesAccessListAndUserAttributes) {
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  constexpr std::uint32_t kUserObject = 1, kUser = 2, kGroupObject = 4, kMask = 0x10,
                          kOther = 0x20;
  const std::string path = at("kept.json");
  make(path, "old");
  ::chmod(path.c_str(), 0640);
  if (::setxattr(path.c_str(), "user.origin", "by hand", 7, 0) != 0) {
    GTEST_SKIP() << "the folder's file system keeps no user attributes";
  }
  ASSERT_EQ(::setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
  // Owner read and write, user 65534 read, the group read, others nothing.
  const std::string list = access_list({{kUserObject, 6, kNone},
                                        {kUser, 4, 65534},
                                        {kGroupObject, 4, kNone},
                                        {kMask, 4, kNone},
                                        {kOther, 0, kNone}});
  if (::setxattr(path.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
    GTEST_SKIP() << "the folder's file system keeps no access lists";
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  EXPECT_EQ(host::write_output_file(path, "new"), std::nullopt);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(text_of(path), "new");
  EXPECT_EQ(after.st_mode & 0777, 0640u);
  EXPECT_EQ(attribute(path.c_str(), "user.origin"), "by hand");
  EXPECT_EQ(attribute(path.c_str(), "user.empty"), "");
  EXPECT_EQ(attribute(path.c_str(), "system.posix_acl_access"), list);

  // A folder whose new files get an access list: a replaced file that had none still has none.
  const std::string folder = at("listed");
  fs::create_directory(folder);
  const std::string inherited = access_list({{kUserObject, 7, kNone},
                                             {kUser, 7, 65534},
                                             {kGroupObject, 5, kNone},
                                             {kMask, 7, kNone},
                                             {kOther, 5, kNone}});
  ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", inherited.data(),
                       inherited.size(), 0),
            0);
  const std::string plain = folder + "/plain.json";
  make(plain, "old");
  ASSERT_EQ(::removexattr(plain.c_str(), "system.posix_acl_access"), 0);
  ::chmod(plain.c_str(), 0604);
  EXPECT_EQ(host::write_output_file(plain, "new"), std::nullopt);
  EXPECT_EQ(text_of(plain), "new");
  EXPECT_EQ(attribute(plain.c_str(), "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(fs::status(plain).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // A new file there gets the folder's list, as any new file would.
  const std::string fresh = folder + "/fresh.json";
  EXPECT_EQ(host::write_output_file(fresh, "new"), std::nullopt);
  EXPECT_TRUE(attribute(fresh.c_str(), "system.posix_acl_access").has_value());
}

// A writer killed outright (SIGKILL, which cannot be held) leaves its temporary file: the
// next write of the same file removes those of this user whose process is gone, and only
// those.
TEST_F(OutputFile, AWriteRemovesTheTemporaryFilesThatAKilledWriterOfItLeft) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string gone = std::to_string(child);
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> kept = {
      ".other.json.tmp" + gone + "-0",  // another file's
      ".out.json.tmp" + alive + "-0",   // a writer still at work
      ".out.json.tmp" + gone + "-0x",   // not named as a temporary file is
      ".out.json.tmp" + gone + "-2.d",  // a folder
  };
  for (const std::string& name : kept) {
    if (name.ends_with(".d")) {
      fs::create_directory(at(name));
    } else {
      make(at(name), "kept");
    }
  }
  make(at(".out.json.tmp" + gone + "-0"), "stale");
  make(at(".out.json.tmp" + gone + "-17"), "stale");
  EXPECT_EQ(host::write_output_file(at("out.json"), "new"), std::nullopt);
  std::vector<std::string> expected = kept;
  expected.push_back("out.json");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(), expected);
}

// Writing takes a descriptor beside the folder's: a process that has no more is told so by
// the check, before any work whose result could not be written.
TEST_F(OutputFile, TheCheckFindsThatNoDescriptorIsLeftForTheFile) {
  make(at("old.json"), "kept");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // Room for exactly one more descriptor, the folder's: every other number taken.
  int highest = 0;
  for (int fd = 0; fd < 1024; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) highest = fd;
  const rlimit tight{static_cast<rlim_t>(highest + 2), saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
    taken.push_back(fd);
  ::close(taken.back());
  taken.pop_back();
  const auto new_file = host::check_output_file(at("new.json"));
  const auto old_file = host::check_output_file(at("old.json"));
  const auto device = host::check_output_file("/dev/null");
  for (const int fd : taken)
    ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(host::check_output_file(at("new.json")), std::nullopt);
  for (const auto& error : {new_file, old_file, device}) {
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("Too many open files"), std::string::npos) << *error;
  }
  EXPECT_EQ(names(), std::vector<std::string>{"old.json"});
}

TEST_F(OutputFile, AWriteThatFailsLeavesTheOldFileAndNoOther) {
  const std::string old_path = at("old.json");
  const std::string new_path = at("new.json");
  make(old_path, "the old dump\n");
  // A file size limit cuts the write short as a full disk would.
  const std::string big(1 << 20, 'x');
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const auto replaced = host::write_output_file(old_path, big);
  const auto made = host::write_output_file(new_path, big);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, old_handler);

  ASSERT_TRUE(replaced.has_value());
  EXPECT_NE(replaced->find("old.json"), std::string::npos) << *replaced;
  EXPECT_NE(replaced->find("too large"), std::string::npos) << *replaced;
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(text_of(old_path), "the old dump\n");
  EXPECT_EQ(names(), std::vector<std::string>{"old.json"});
}

// A new file takes the first of its names that no file has, whole, and never replaces one;
// what fails leaves no temporary file.
TEST_F(OutputFile, ANewFileTakesTheFirstFreeNameAndNeverReplacesOne) {
  using Outcome = host::NewFile::Outcome;
  make(at("a"), "old a");
  const std::vector<std::string> wanted = {"a", "b", "c"};
  const host::NewFile first = host::write_new_file(folder_.string(), wanted, "new");
  EXPECT_EQ(first.outcome, Outcome::written);
  EXPECT_EQ(first.name, 1u);
  const host::NewFile second = host::write_new_file(folder_.string(), wanted, "newer");
  EXPECT_EQ(second.outcome, Outcome::written);
  EXPECT_EQ(second.name, 2u);
  const host::NewFile none = host::write_new_file(folder_.string(), wanted, "newest");
  EXPECT_EQ(none.outcome, Outcome::every_name_taken);
  EXPECT_EQ(text_of(at("a")), "old a");
  EXPECT_EQ(text_of(at("b")), "new");
  EXPECT_EQ(text_of(at("c")), "newer");
  EXPECT_EQ(names(), wanted);

  const host::NewFile nowhere = host::write_new_file(at("missing"), wanted, "x");
  EXPECT_EQ(nowhere.outcome, Outcome::not_written);
  EXPECT_EQ(nowhere.error, ENOENT);
  // A name that cannot be given for its own reason (here, an empty one) ends the search.
  const host::NewFile bad = host::write_new_file(folder_.string(), {"a", ""}, "x");
  EXPECT_EQ(bad.outcome, Outcome::name_failed);
  EXPECT_EQ(bad.name, 1u);
  EXPECT_EQ(names(), wanted);
}

TEST_F(OutputFile, SpecialFilesAreWrittenStraightAndKept) {
  // The devices must be there as devices: writing a path that is not there makes a file.
  ASSERT_TRUE(fs::is_character_file("/dev/full"));
  ASSERT_TRUE(fs::is_character_file("/dev/null"));
  // A device that is always full says so, and stays what it is.
  const auto full = host::write_output_file("/dev/full", "bytes");
  ASSERT_TRUE(full.has_value());
  EXPECT_NE(full->find("No space left on device"), std::string::npos) << *full;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(host::write_output_file("/dev/null", "bytes"), std::nullopt);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  // A FIFO passes the bytes to its reader and is still a FIFO after.
  const std::string fifo = at("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto reader = std::async(std::launch::async, [&] { return text_of(fifo); });
  EXPECT_EQ(host::write_output_file(fifo, "through the pipe"), std::nullopt);
  EXPECT_EQ(reader.get(), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names(), std::vector<std::string>{"fifo"});
}

TEST_F(OutputFile, ALinkIsFollowedAndKept) {
  fs::create_directory(at("real"));
  const std::string target = at("real/picture.png");
  make(target, "old");
  fs::create_symlink("real/picture.png", at("link"));
  fs::create_symlink("link", at("link-to-link"));
  fs::create_symlink("real/not-yet.png", at("dangling"));
  fs::create_symlink("/dev/full", at("full"));

  EXPECT_EQ(host::write_output_file(at("link-to-link"), "new"), std::nullopt);
  EXPECT_EQ(text_of(target), "new");
  EXPECT_TRUE(fs::is_symlink(at("link")));
  EXPECT_TRUE(fs::is_symlink(at("link-to-link")));
  // A link to a file not yet there makes that file.
  EXPECT_EQ(host::write_output_file(at("dangling"), "made"), std::nullopt);
  EXPECT_EQ(text_of(at("real/not-yet.png")), "made");
  EXPECT_TRUE(fs::is_symlink(at("dangling")));
  // A link to a device: the device is written, and neither goes.
  EXPECT_TRUE(host::write_output_file(at("full"), "bytes").has_value());
  EXPECT_TRUE(fs::is_symlink(at("full")));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A link that another user left in a sticky folder that anybody may write (as /tmp is) would
// aim the writer's output at a file of that user's choosing: it is followed only where the
// system's own protection would follow it, whether that protection is on or not.
TEST_F(OutputFile, ALinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  constexpr uid_t kOther = 65534;
  const uid_t self = ::geteuid();
  const struct {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool dangling;
    bool followed;
  } cases[] = {
      {"another user's link", 01777, self, kOther, false, false},
      {"another user's dangling link", 01777, self, kOther, true, false},
      {"another user's link, the folder theirs", 01777, kOther, kOther, false, true},
      {"the writer's own link", 01777, kOther, self, false, true},
      {"a folder that is not sticky", 0777, self, kOther, false, true},
      {"a sticky folder only its owner writes", 01755, self, kOther, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shared = at("shared");
    fs::remove_all(shared);
    fs::remove(at("target"));
    ASSERT_TRUE(fs::create_directory(shared));
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    if (!c.dangling) make(at("target"), "the writer's own file");
    const std::string link = shared + "/out.json";
    fs::create_symlink(at("target"), link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, 0), 0);

    const auto checked = host::check_output_file(link);
    const auto written = host::write_output_file(link, "new");
    EXPECT_EQ(!checked.has_value(), c.followed) << checked.value_or("");
    EXPECT_EQ(!written.has_value(), c.followed) << written.value_or("");
    EXPECT_TRUE(fs::is_symlink(link));
    if (c.followed) {
      EXPECT_EQ(text_of(at("target")), "new");
      continue;
    }
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, "cannot write '" + link +
                            "': not following a link that another user owns in a shared "
                            "sticky folder");
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(at("target"))));
    } else {
      EXPECT_EQ(text_of(at("target")), "the writer's own file");
    }
    std::vector<std::string> in_shared;
    for (const auto& entry : fs::directory_iterator(shared))
      in_shared.push_back(entry.path().filename().string());
    EXPECT_EQ(in_shared, std::vector<std::string>{"out.json"});
  }
}

TEST_F(OutputFile, TheCheckMakesNothingAndFindsWhatCannotBeWritten) {
  make(at("old.json"), "kept");
  const struct {
    std::string path;
    bool writable;
  } cases[] = {
      {at("new.json"), true},
      {at("old.json"), true},
      {"/dev/null", true},
      {at("missing/new.json"), false},
      {folder_.string(), false},
      {folder_.string() + "/", false},
      {at("old.json/inside"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto error = host::check_output_file(c.path);
    EXPECT_EQ(!error.has_value(), c.writable) << error.value_or("");
    if (error) {
      EXPECT_EQ(error->find('\n'), std::string::npos);
    }
  }
  EXPECT_EQ(names(), std::vector<std::string>{"old.json"});
  EXPECT_EQ(text_of(at("old.json")), "kept");
}

TEST_F(OutputFile, SameFileThroughLinksAndSpellings) {
  make(at("keys"), "Q");
  make(at("other"), "Q");
  fs::create_symlink("keys", at("soft"));
  fs::create_hard_link(at("keys"), at("hard"));
  fs::create_directory(at("sub"));
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {at("keys"), at("keys"), true},
      {at("keys"), at("sub/../keys"), true},
      {at("keys"), at("soft"), true},
      {at("keys"), at("hard"), true},
      {at("keys"), at("other"), false},
      {at("new"), at("./new"), true},
      {at("new"), at("sub/new"), false},
      {at("new"), at("keys"), false},
      {"/dev/null", "/dev/null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    EXPECT_EQ(host::same_file(c.a, c.b), c.same);
  }
}

TEST_F(OutputFile, AnOwnDescriptorIsWrittenAsItIsOpenNeverTruncated) {
  // An appending descriptor appends, under each of its names and through a link.
  const std::string log = at("log");
  make(log, "precious\n");
  const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(appending, 0);
  const std::string number = std::to_string(appending);
  fs::create_symlink("/dev/fd/" + number, at("to-log"));
  for (const std::string& name :
       {"/dev/fd/" + number, "/proc/self/fd/" + number, at("to-log")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(host::output_descriptor(name), appending);
    EXPECT_EQ(host::check_output_file(name), std::nullopt);
    EXPECT_EQ(host::write_output_file(name, "+"), std::nullopt);
  }
  ::close(appending);
  EXPECT_EQ(text_of(log), "precious\n+++");

  // One that is not appending writes at its offset, and what follows stays.
  make(log, "0123456789");
  const int placed = ::open(log.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(placed, 0);
  ASSERT_EQ(::lseek(placed, 4, SEEK_SET), 4);
  EXPECT_EQ(host::write_output_file("/dev/fd/" + std::to_string(placed), "ab"), std::nullopt);
  ::close(placed);
  EXPECT_EQ(text_of(log), "0123ab6789");

  // A descriptor open only for reading, or not open, cannot be written.
  const int reading = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reading, 0);
  const std::string closed = "/dev/fd/" + std::to_string(reading + 100);
  for (const std::string& name : {"/dev/fd/" + std::to_string(reading), closed}) {
    SCOPED_TRACE(name);
    const auto error = host::check_output_file(name);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("Bad file descriptor"), std::string::npos) << *error;
    EXPECT_TRUE(host::write_output_file(name, "x").has_value());
  }
  ::close(reading);
  EXPECT_EQ(text_of(log), "0123ab6789");
  EXPECT_EQ(host::output_descriptor("-"), 1);
  EXPECT_EQ(host::output_descriptor(at("./-")), std::nullopt);
  EXPECT_EQ(host::output_descriptor(log), std::nullopt);
}

// A socket that listens for connections takes no data: writing to it would wait for ever,
// so the check refuses it. A connected one is written.
TEST_F(OutputFile, AListeningSocketIsRefusedAndAConnectedOneWritten) {
  const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listening, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  socklen_t size = sizeof address;
  ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int server = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(server, 0);

  const std::string refused = "/dev/fd/" + std::to_string(listening);
  for (const auto& error : {host::check_output_file(refused), host::write_output_file(refused, "x")}) {
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("listens for connections"), std::string::npos) << *error;
  }
  EXPECT_EQ(host::write_output_file("/dev/fd/" + std::to_string(client), "through"), std::nullopt);
  char got[16] = {};
  EXPECT_EQ(::recv(server, got, sizeof got, 0), 7);
  EXPECT_EQ(std::string(got), "through");
  ::close(server);
  ::close(client);
  ::close(listening);
}

TEST_F(OutputFile, TwoOutputsOnOneDescriptorOrOpenFileAreOne) {
  make(at("file"), "");
  make(at("other"), "");
  const int file = ::open(at("file").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  const int pipe_copy = ::dup(pipe_ends[1]);
  const auto fd = [](int number) { return "/dev/fd/" + std::to_string(number); };
  const struct {
    std::string a, b;
    bool same_output;
    std::optional<bool> same_file;  // none where it depends on what standard output is
  } cases[] = {
      {"-", "/dev/stdout", true, std::nullopt},
      {"-", "/proc/self/fd/1", true, std::nullopt},
      {fd(file), "/proc/self/fd/" + std::to_string(file), true, true},
      {fd(file), at("file"), true, true},
      {fd(file), at("other"), false, false},
      {fd(pipe_ends[1]), fd(pipe_copy), true, false},
      {fd(null), "/dev/null", true, false},
      {"/dev/null", "/dev/null", false, false},
      {at("file"), at("other"), false, false},
      {at("new"), at("./new"), true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    EXPECT_EQ(host::same_output(c.a, c.b), c.same_output);
    EXPECT_EQ(host::same_output(c.b, c.a), c.same_output);
    if (c.same_file) {
      EXPECT_EQ(host::same_file(c.a, c.b), *c.same_file);
    }
  }
  for (const int number : {file, null, pipe_ends[0], pipe_ends[1], pipe_copy})
    ::close(number);
}

TEST_F(OutputFile, ASignalDuringTheWriteTakesEffectAfterTheTemporaryFileIsGone) {
  // A file size limit cuts the write short with SIGXFSZ, whose default ends the process at
  // once; held, it ends the child only after the temporary file has been removed.
  make(at("old.png"), "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    const rlimit limited{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limited);
    static_cast<void>(host::write_output_file(at("old.png"), std::string(1 << 20, 'x')));
    ::_exit(0);  // not reached: the held signal ends the process first
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(names(), std::vector<std::string>{"old.png"});
  EXPECT_EQ(text_of(at("old.png")), "old");
}

}  // namespace
