#pragma once

#include <functional>
#include <string>

#include "host/key_map.hpp"

namespace host {

// Whether the program waited for a key, with any key script typed to its end, when a step
// key was pressed: only then can an entry typed for it be the next keys the tool reads.
enum class KeyWait { reading, busy };

// What a front-end's step keys ask of the session, which knows the tool: the entry of
// `field` stepped by `steps` typed into the keyboard where the tool takes it as one, and in
// a few words what was typed or why nothing was.
using SettingStepper = std::function<std::string(SettingField field, int steps, KeyWait wait)>;

}  // namespace host
