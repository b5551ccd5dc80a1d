#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host::terminal::testing {

// The first line of a file of /proc/PID/task/TID, without its newline; empty if unreadable.
inline std::string task_file_line(const std::string& task, const char* file_name) {
  char line[256] = {};
  if (FILE* file = std::fopen((task + "/" + file_name).c_str(), "r")) {
    if (std::fgets(line, sizeof line, file) == nullptr) line[0] = '\0';
    std::fclose(file);
  }
  return std::string(line, std::strcspn(line, "\n"));
}

// `describe(task)` for each thread of process `pid`, given its /proc/PID/task/TID.
template <typename Describe>
std::vector<std::string> each_thread(pid_t pid, Describe describe) {
  std::vector<std::string> threads;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = ::opendir(tasks.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      threads.push_back(describe(tasks + "/" + entry->d_name));
    }
    ::closedir(dir);
  }
  return threads;
}

// The threads of process `pid`, by their names (a thread that the program starts has its
// name; SDL names its own).
inline std::vector<std::string> thread_names(pid_t pid) {
  return each_thread(pid, [](const std::string& task) { return task_file_line(task, "comm"); });
}

// What each thread of process `pid` is doing, for a test's report when the process does
// not get on: its name, its state and where in the kernel it waits, as "name S do_sys_poll".
inline std::vector<std::string> thread_states(pid_t pid) {
  return each_thread(pid, [](const std::string& task) {
    // The state follows the name in brackets in the stat line: "TID (NAME) S ...".
    const std::string stat = task_file_line(task, "stat");
    const std::size_t name_end = stat.rfind(')');
    const std::string state = name_end + 2 < stat.size() ? stat.substr(name_end + 2, 1) : "?";
    return task_file_line(task, "comm") + " " + state + " " + task_file_line(task, "wchan");
  });
}

}  // namespace host::terminal::testing
