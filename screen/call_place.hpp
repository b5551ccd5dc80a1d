#pragma once

#include <cstdint>

#if __has_include(<source_location>)
#include <source_location>
#endif

namespace screen {

// The place in the program's code that called an operation: its file, line and column,
// taken where the call is written by a defaulted argument of `current()`.
//
// GCC gives it through std::source_location; a standard library without that header (the
// WebAssembly build's) has the compiler's own __builtin_FILE, __builtin_LINE and
// __builtin_COLUMN, which clang and GCC 13 provide and which std::source_location is built
// on.
struct CallPlace {
#if defined(__cpp_lib_source_location)
  static constexpr CallPlace current(
      std::source_location where = std::source_location::current()) noexcept {
    return {where.file_name(), where.line(), where.column()};
  }
#else
  static constexpr CallPlace current(const char* file = __builtin_FILE(),
                                     std::uint_least32_t line = __builtin_LINE(),
                                     std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    return {file, line, column};
  }
#endif

  constexpr const char* file_name() const noexcept { return file_; }
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return column_; }

  const char* file_ = "";
  std::uint_least32_t line_ = 0;
  std::uint_least32_t column_ = 0;
};

}  // namespace screen
