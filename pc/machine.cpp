/*
 * Builds the machine with its launch video mode set through the BIOS.
 */
#include "pc/machine.hpp"

namespace pc {

Machine::Machine(std::uint8_t mode_at_launch) {
  video_.set_mode(mode_at_launch);
}

}  // namespace pc
