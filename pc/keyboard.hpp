#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace pc {

// One key press as the keyboard BIOS delivers it: a character code, or code 0 with the
// PC scan code of a key that types nothing.
struct Key {
  std::uint8_t code = 0;
  std::uint8_t scan_code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the PC keyboard: of the keys that type nothing, and of a few that type
// control characters.
namespace scan {
inline constexpr std::uint8_t kEsc = 0x01;
inline constexpr std::uint8_t kTwo = 0x03;  // Ctrl with it types code 0, the key's scan code
inline constexpr std::uint8_t kBackspace = 0x0E;
inline constexpr std::uint8_t kTab = 0x0F;  // Shift-Tab types code 0 with it
inline constexpr std::uint8_t kEnter = 0x1C;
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

// The letter keys A to Z, where they lie on the keyboard.
inline constexpr std::array<std::uint8_t, 26> kLetters = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};
}  // namespace scan

// The shift key held with a key that types nothing; where several are held, Ctrl counts
// before Alt and Alt before Shift.
enum class Shifted { no, shift, ctrl, alt };

// The keys that type nothing apart from the function keys.
enum class EditingKey { up, down, left, right, home, end, page_up, page_down, insert, del };

// The scan code of an editing key, alone or shifted: Ctrl and Alt give codes of their own,
// Shift the plain key's.
std::uint8_t editing_key_scan(EditingKey key, Shifted shifted);

// The scan code of F1 to F12 (number 1 to 12), alone or shifted: F1-F10 3Bh-44h, with
// Shift 54h-5Dh, Ctrl 5Eh-67h, Alt 68h-71h; the enhanced keyboard's F11 and F12 85h-86h,
// with Shift 87h-88h, Ctrl 89h-8Ah, Alt 8Bh-8Ch.
std::uint8_t function_key_scan(int number, Shifted shifted);

// What Alt types with a key of the typewriter keys: code 0 with the letter key's scan
// code ('a' to 'z', either case), or with 78h-83h for the digit row ('1' to '9', '0',
// '-', '='). Nothing for other keys.
std::optional<std::uint8_t> alt_scan(char key);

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
