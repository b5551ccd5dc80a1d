/*
 * Checks a JSON dump of a run, and separately its picture, for values that can't be right or that
 * contradict each other. dump_problems passes one Checker through the checks of the end, the
 * screen and the tones; each adds a line of text for what it finds, and an empty list means
 * nothing was found. A field that fails its own check comes back as null or nullopt, so the checks
 * that depend on it are skipped while the others still run.
 */
#include "app/soak/dump_check.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/speaker.hpp"

namespace soak {
namespace {

using nlohmann::json;

// Floating-point milliseconds of one tone unit, and the slack allowed when comparing times
// that went through them.
const double kToneUnitMs = pc::time_to_ms(pc::tone_length(1));
constexpr double kSlackMs = 1e-6;
constexpr std::size_t kTonesListed = pc::Speaker::kFirstTonesKept + pc::Speaker::kLastTonesKept;

enum class Type { integer, number, string, boolean, array, null };

// An integer also passes as a number, so a time written as 0 is accepted, but a number with a
// fraction fails as an integer even if it is 3.0. Null leaves the switch and is tested by the last
// line.
bool is_of(const json& value, Type type) {
  switch (type) {
    case Type::integer:
      return value.is_number_integer();
    case Type::number:
      return value.is_number();
    case Type::string:
      return value.is_string();
    case Type::boolean:
      return value.is_boolean();
    case Type::array:
      return value.is_array();
    case Type::null:
      break;
  }
  return value.is_null();
}

// Keeps a reference to the dump, not a copy, so the dump must outlive it. Problems pile up in the
// order found.
class Checker {
 public:
  explicit Checker(const json& dump) : dump_(dump) {}

  // Moves the list out, so it is called once, at the end.
  std::vector<std::string> take() { return std::move(problems_); }

  void fail(std::string problem) { problems_.push_back(std::move(problem)); }

  // The field, if the dump has it with a value of the right type; otherwise a problem.
  const json* field(std::string_view name, Type type) {
    const auto at = dump_.find(name);
    if (at == dump_.end()) {
      fail("no field \"" + std::string(name) + "\"");
      return nullptr;
    }
    if (!is_of(*at, type)) {
      fail("\"" + std::string(name) + "\" is " + at->dump());
      return nullptr;
    }
    return &*at;
  }

  // Both bounds are allowed values. A nullopt means the problem is already noted, so callers test
  // the result and add no second message.
  std::optional<std::int64_t> integer(std::string_view name, std::int64_t low, std::int64_t high) {
    const json* value = field(name, Type::integer);
    if (!value) return std::nullopt;
    const auto number = value->get<std::int64_t>();
    if (number < low || number > high) {
      fail("\"" + std::string(name) + "\" is " + std::to_string(number));
      return std::nullopt;
    }
    return number;
  }

  std::optional<std::string> one_of(std::string_view name,
                                    std::initializer_list<std::string_view> names) {
    const json* value = field(name, Type::string);
    if (!value) return std::nullopt;
    const auto text = value->get<std::string>();
    if (std::ranges::find(names, text) == names.end()) {
      fail("\"" + std::string(name) + "\" is " + value->dump());
      return std::nullopt;
    }
    return text;
  }

  // An array of `rows` strings of `length` characters, each one of `allowed`.
  void rows_of(std::string_view name, std::size_t rows, std::size_t length,
               std::string_view allowed) {
    const json* value = field(name, Type::array);
    if (!value) return;
    if (value->size() != rows) {
      fail("\"" + std::string(name) + "\" has " + std::to_string(value->size()) + " rows");
      return;
    }
    // Stops at the first bad row and quotes at most 80 characters of it, so a spoilt picture of
    // 200 rows gives one short line and not 200 long ones.
    for (std::size_t i = 0; i < rows; ++i) {
      const json& row = (*value)[i];
      // The type test must stay first: get_ref throws on a value that is not a string.
      if (!row.is_string() || row.get_ref<const std::string&>().size() != length ||
          row.get_ref<const std::string&>().find_first_not_of(allowed) != std::string::npos) {
        fail("\"" + std::string(name) + "\" row " + std::to_string(i) + " is " +
             row.dump().substr(0, 80));
        return;
      }
    }
  }

  // The field must be there and hold null; leaving it out is a problem too.
  void null_field(std::string_view name) { field(name, Type::null); }

 private:
  const json& dump_;
  std::vector<std::string> problems_;
};

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void check_end(Checker& check) {
  const auto end = check.one_of("end", {"normal", "error", "break", "waiting"});
  if (!end) return;
  if (*end == "waiting") {
    check.null_field("completion_code");
    return;
  }
  const auto code = check.integer("completion_code", 0, 255);
  // Error and break ends share the code 3, so a "break" end with code 0 is reported.
  const std::int64_t expected = *end == "normal" ? 0 : 3;
  if (code && *code != expected) {
    check.fail("completion code " + std::to_string(*code) + " after a " + *end + " end");
  }
}

void check_screen(Checker& check) {
  const auto mode = check.integer("bios_mode", 0, 7);
  check.one_of("display_mode", {"graphics", "text40", "text80", "launch"});
  const auto width = check.integer("text_width", 40, 80);
  // The range alone would let 41 to 79 through.
  if (width && *width != 40 && *width != 80) check.fail("text width " + std::to_string(*width));
  for (const char* name : {"screen_background", "border_color"})
    check.integer(name, 0, 15);
  check.integer("screen_palette", 0, 255);
  for (const char* name : {"text_attribute", "clear_attribute"})
    check.integer(name, 0, 255);
  check.field("bright_colors", Type::boolean);
  check.field("cursor_visible", Type::boolean);
  // A card revision for the monitors on the composite output, none for the others.
  const auto monitor =
      check.one_of("monitor", {"rgbi", "5153", "no-brown", "composite", "green", "amber", "white"});
  if (monitor && (*monitor == "rgbi" || *monitor == "5153" || *monitor == "no-brown")) {
    check.null_field("card");
  } else if (monitor) {
    check.one_of("card", {"old", "new"});
  }

  if (const json* cursor = check.field("cursor", Type::array)) {
    // With no usable width the wider grid is assumed, so that one bad field doesn't also put the
    // cursor in doubt.
    const std::int64_t columns = width.value_or(80);
    // Two integers counted from 1, the first up to 25 and the second up to the width: [25, 40]
    // fits a width of 40, [25, 41] doesn't. The size is tested before the elements are read.
    const bool on_grid = cursor->size() == 2 && (*cursor)[0].is_number_integer() &&
                         (*cursor)[1].is_number_integer() && (*cursor)[0] >= 1 &&
                         (*cursor)[0] <= 25 && (*cursor)[1] >= 1 && (*cursor)[1] <= columns;
    if (!on_grid) check.fail("cursor " + cursor->dump() + " is off the grid");
  }

  // The mode decides which of the fields below hold data and which are null, so without it none of
  // them can be judged.
  if (!mode) return;
  if (*mode == 4 || *mode == 5) {
    check.rows_of("pixels", 200, 320, "0123");
    check.null_field("chars");
    check.null_field("attrs");
  } else if (*mode == 6) {
    check.null_field("pixels");
  } else {
    // Modes 0 and 1 have 40 columns; 2, 3 and 7 have 80. Each cell takes two hex digits, so a row
    // is 80 or 160 characters long.
    const std::size_t columns = *mode <= 1 ? 40 : 80;
    check.null_field("pixels");
    check.rows_of("chars", 25, 2 * columns, kHexDigits);
    check.rows_of("attrs", 25, 2 * columns, kHexDigits);
  }
  check.rows_of("font", 256, 16, kHexDigits);
}

void check_tones(Checker& check, const json& dump) {
  const json* tones = check.field("tones", Type::array);
  const json* time = check.field("time_ms", Type::number);
  // Counted only where the list is full: its first and its last tones.
  const auto left_out = check.integer("tones_left_out", 0, INT64_MAX);
  if (!tones || !time) return;
  // Tones may be left out only once the list has reached its full length; a shorter list with a
  // count above zero contradicts itself.
  if (left_out && *left_out > 0 && tones->size() != kTonesListed) {
    check.fail("\"tones_left_out\" is " + std::to_string(*left_out) + " with " +
               std::to_string(tones->size()) + " tones listed");
  }
  const double time_ms = time->get<double>();
  const bool stopped_waiting = dump.value("end", "") == "waiting";
  double previous_end_ms = 0.0;
  for (std::size_t i = 0; i < tones->size(); ++i) {
    const json& tone = (*tones)[i];
    const std::string which = "tone " + std::to_string(i) + " " + tone.dump();
    const bool whole = tone.is_object() && tone.contains("start_ms") && tone.contains("end_ms") &&
                       tone.contains("hz") && tone.contains("units") &&
                       tone["start_ms"].is_number() && tone["end_ms"].is_number() &&
                       tone["hz"].is_number_integer() && tone["units"].is_number_integer();
    // Ends the whole check, because the tones after it would have no end time to be compared with.
    if (!whole) {
      check.fail(which + " is not a tone");
      return;
    }
    const double start_ms = tone["start_ms"].get<double>();
    const double end_ms = tone["end_ms"].get<double>();
    // The longest the tone may sound. A shorter one is accepted, as a tone can be cut off before
    // its units are up.
    const double full_ms = tone["units"].get<double>() * kToneUnitMs;
    if (tone["hz"].get<int>() <= 0 || tone["units"].get<int>() <= 0) check.fail(which);
    // The end before the first tone counts as 0, so a negative start is caught here as well. A
    // tone may begin exactly where the last one ended.
    if (start_ms + kSlackMs < previous_end_ms) check.fail(which + " overlaps the tone before");
    if (end_ms + kSlackMs < start_ms || end_ms > start_ms + full_ms + kSlackMs) {
      check.fail(which + " lasts longer than its units or ends before it starts");
    }
    if (start_ms > time_ms + kSlackMs) check.fail(which + " starts after the clock");
    // The end of a run silences the speaker; only a stop at a wait leaves a tone running.
    if (!stopped_waiting && end_ms > time_ms + kSlackMs) {
      check.fail(which + " sounds past the end of the run");
    }
    // Set even after a problem, so the next tone is measured against this one and not an older
    // one.
    previous_end_ms = end_ms;
  }
}

}  // namespace

std::vector<std::string> dump_problems(const nlohmann::json& dump) {
  Checker check(dump);
  // The checks look fields up by name, so anything but an object gets this single message in place
  // of one for each field.
  if (!dump.is_object()) {
    check.fail("the dump is not an object");
    return check.take();
  }
  check_end(check);
  check_screen(check);
  check_tones(check, dump);
  return check.take();
}

std::vector<std::string> picture_problems(const pc::Image& picture) {
  // The width is known to be 320 or 640 before it is multiplied, so the pixel count must be 64000
  // or 128000.
  const bool sized = (picture.width == 320 || picture.width == 640) && picture.height == 200 &&
                     picture.pixels.size() == static_cast<std::size_t>(picture.width) * 200;
  if (sized) return {};
  return {"the picture is " + std::to_string(picture.width) + " x " +
          std::to_string(picture.height) + " with " + std::to_string(picture.pixels.size()) +
          " pixels"};
}

}  // namespace soak
