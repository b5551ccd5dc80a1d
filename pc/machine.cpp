#include "host/machine.hpp"

namespace host {

Machine::Machine(std::uint8_t mode_at_launch) {
  video_.set_mode(mode_at_launch);
}

}  // namespace host
