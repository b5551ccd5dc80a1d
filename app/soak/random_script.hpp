#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace soak {

// A seeded source of choices. The engine's sequence is fixed by the standard, and choices
// are taken from it by remainder, so a seed gives the same scripts with every library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // A number in [0, n).
  std::uint64_t below(std::uint64_t n) { return engine_() % n; }
  // A number in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
  }
  bool one_in(std::uint64_t n) { return below(n) == 0; }

 private:
  std::mt19937_64 engine_;
};

// Whether a script may end the run: by Q, by a break at a typed line ({Break}, {Ctrl-C} or
// {Char 3}). A script that never does must leave the run waiting when it runs out, however
// long it is.
enum class Ending { allowed, never };

// A key script of `events` events in the host's key-script syntax: command keys, digits,
// signs and the other characters of numbers, letters, editing keys, function keys, other
// codes and scan codes, {Break} and {Wait}, and now and then a burst of one key that runs
// a typed line to its full length.
std::string random_script(Random& random, std::int64_t events, Ending ending);

// Script i of a soak seeded with `seed` draws from its own stream, so it can be made again
// on its own.
inline std::uint64_t script_seed(std::uint64_t seed, std::uint64_t index) {
  return seed * 0x9E3779B97F4A7C15u + index;
}

}  // namespace soak
