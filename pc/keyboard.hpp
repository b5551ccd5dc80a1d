#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace pc {

// One key press as the keyboard BIOS delivers it: a character code, or code 0 with the
// PC scan code of a key that types nothing.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan_code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the PC keyboard for the keys that type nothing.
namespace scan {
inline constexpr std::uint8_t kF1 = 0x3B;  // F1 to F10 are 3Bh to 44h
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlHome = 0x77;
}  // namespace scan

// The keyboard: the buffer of typed keys (interrupt 16h) and the Ctrl-Break call
// (interrupt 1Bh). Keys wait in typing order. The buffer holds 15 keys, as the PC's does:
// a key typed while it is full is dropped, so however fast keys come the program is
// never more than 15 keys behind. Ctrl-Break is no key and is never held back by it.
class Keyboard {
 public:
  using BreakHandler = std::function<void()>;

  static constexpr std::size_t kCapacity = 15;

  // The front-end types a key; while kCapacity keys wait it is dropped. Whether it was kept.
  bool push(Key key);
  // Service 01h: is a key waiting?
  bool key_waiting() const { return waiting_ != 0; }
  // Whether another key would be dropped.
  bool full() const { return waiting_ == kCapacity; }
  // Service 00h: takes the next key; only called when one is waiting.
  Key read();

  // The vector of the Ctrl-Break call: the program takes it over for its run and gives it
  // back at the end. An empty handler means no program listens.
  BreakHandler set_break_handler(BreakHandler handler);
  // The front-end reports Ctrl-Break.
  void break_call() const;

 private:
  std::array<Key, kCapacity> buffer_{};
  std::size_t first_ = 0;    // where the next key to read is
  std::size_t waiting_ = 0;  // how many keys wait
  BreakHandler break_handler_;
};

}  // namespace pc
