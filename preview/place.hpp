#pragma once

#include <string_view>

#include "pc/machine.hpp"
#include "preview/setting.hpp"

namespace preview {

// Where the tool is, for a host that types an entry on the user's behalf: "prompt" (the
// command prompt, reading one key, none typed ahead), "entry" (a typed line of the
// settings panel), "help" (the help page's key), "busy" (a tone, or keys not yet read),
// "ended".
enum class Place { prompt, entry, help, busy, ended };
std::string_view place_name(Place place);

// What the front-end's machine is doing now.
enum class Waiting { for_a_key, for_something_else, ended };

// Where the tool is on `machine`: a key wait with no key typed ahead is the command prompt
// in graphics mode with the cursor hidden, a typed line with it shown, and the help page
// in text mode (the tool's only wait there).
Place place_of(const pc::Machine& machine, Waiting waiting);

// Types the keys of the entry of `setting` (eight at most: an empty buffer takes them
// all); whether every one was kept.
bool type_entry(pc::Keyboard& keyboard, const Setting& setting);

// The tool's three fields, and a step of one of them: the background round 0-15, the
// palette between 0 and 1, the domino colour round 1-3.
enum class Field { background, palette, domino_color };
Setting stepped(const Setting& setting, Field field, int steps);

// Types the entry of `from` stepped, where the tool takes it as one (at the command
// prompt); otherwise types nothing and says why, in a few words for a title or a status
// line. On success, the setting typed.
struct StepResult {
  bool typed = false;
  Setting setting;
  std::string_view refusal;  // empty when typed
};
StepResult type_step(pc::Machine& machine, Waiting waiting, const Setting& from, Field field,
                     int steps);

}  // namespace preview
