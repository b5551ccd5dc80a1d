/*
 * Tells from the machine's wait, key buffer and display where the tool stands, and types a whole
 * settings entry into its keyboard. type_step joins the parts: it refuses with a reason unless
 * place_of reports the command prompt, then steps one field, checks the result and pushes the
 * keys. No state is kept between calls; the caller passes the current setting in and gets the
 * typed one back.
 */
#include "preview/place.hpp"

namespace preview {

std::string_view place_name(Place place) {
  switch (place) {
    case Place::prompt:
      return "prompt";
    case Place::entry:
      return "entry";
    case Place::help:
      return "help";
    case Place::busy:
      return "busy";
    case Place::ended:
      break;
  }
  return "ended";
}

Place place_of(const pc::Machine& machine, Waiting waiting) {
  if (waiting == Waiting::ended) return Place::ended;
  // A key typed ahead will soon move the tool on, so the display is consulted only when none is
  // waiting.
  if (waiting != Waiting::for_a_key || machine.keyboard().key_waiting()) return Place::busy;
  const pc::ColorGraphicsAdapter& adapter = machine.adapter();
  if (!adapter.is_graphics()) return Place::help;
  return adapter.cursor_shape().hidden ? Place::prompt : Place::entry;
}

bool type_entry(pc::Keyboard& keyboard, const Setting& setting) {
  // push stands before && kept below, so the remaining keys are still offered after one is
  // refused.
  bool kept = true;
  for (const char c : entry_characters(setting))
    kept = keyboard.push(pc::Key{static_cast<std::uint8_t>(c), 0}) && kept;
  return kept;
}

namespace {

int round_in(int value, int lowest, int highest) {
  const int span = highest - lowest + 1;
  // % keeps the sign of a negative operand, hence the added span: 0 in 1-3 gives -1, then 2, then
  // 3.
  return lowest + ((value - lowest) % span + span) % span;
}

}  // namespace

Setting stepped(const Setting& setting, Field field, int steps) {
  Setting next = setting;
  switch (field) {
    case Field::background:
      next.background = round_in(setting.background + steps, 0, 15);
      break;
    case Field::palette:
      next.palette = round_in(setting.palette + steps, 0, 1);
      break;
    case Field::domino_color:
      next.domino_color = round_in(setting.domino_color + steps, 1, 3);
      break;
  }
  return next;
}

StepResult type_step(pc::Machine& machine, Waiting waiting, const Setting& from, Field field,
                     int steps) {
  switch (place_of(machine, waiting)) {
    case Place::prompt:
      break;
    case Place::entry:
      return {false, from, "not while values are typed: finish the entry first"};
    case Place::help:
      return {false, from, "not on the help page: press a key to leave it first"};
    case Place::busy:
      return {false, from, "not now: the tool has not read the keys typed yet"};
    case Place::ended:
      return {false, from, "the run has ended"};
  }
  // The command prompt comes only after start-up has set every field.
  const Setting next = stepped(from, field, steps);
  // stepped wraps only the chosen field and copies the others, so the whole setting is checked
  // before any key is typed.
  if (!in_range(next)) return {false, from, "not before start-up has set the values"};
  type_entry(machine.keyboard(), next);
  return {true, next, {}};
}

}  // namespace preview
