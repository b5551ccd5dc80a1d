#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace host::terminal::testing {

// The threads of process `pid`, by their names (a thread that the program starts has its
// name; SDL names its own).
inline std::vector<std::string> thread_names(pid_t pid) {
  std::vector<std::string> names;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = ::opendir(tasks.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      char name[64] = {};
      if (FILE* file = std::fopen((tasks + "/" + entry->d_name + "/comm").c_str(), "r")) {
        if (std::fgets(name, sizeof name, file) == nullptr) name[0] = '\0';
        std::fclose(file);
      }
      names.emplace_back(name, std::strcspn(name, "\n"));
    }
    ::closedir(dir);
  }
  return names;
}

}  // namespace host::terminal::testing
