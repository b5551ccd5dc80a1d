// One setting's record: its colours on a monitor, its grade, and its strokes as shown; and
// the board that the tool shows for it.

#include "sheet/record.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "pc/machine.hpp"
#include "preview/run_tool.hpp"
#include "screen/screen.hpp"
#include "sheet/legibility.hpp"

namespace sheet {

pc::Rgb grade_color(Grade grade) {
  switch (grade) {
    case Grade::readable:
      return pc::kColors[10];
    case Grade::poor:
      return pc::kColors[14];
    case Grade::illegible:
      break;
  }
  return pc::kColors[12];
}

std::string_view grade_name(Grade grade) {
  switch (grade) {
    case Grade::readable:
      return "readable";
    case Grade::poor:
      return "poor";
    case Grade::illegible:
      break;
  }
  return "illegible";
}

Grade grade_for(double text_contrast, double domino_contrast) {
  if (text_contrast < 1.5 || domino_contrast < 1.5) return Grade::illegible;
  if (text_contrast >= 4.5 && domino_contrast >= 3.0) return Grade::readable;
  return Grade::poor;
}

double SheetRecord::lowest() const {
  return std::min(
      {frame_contrast, domino_contrast, text_contrast, protan_min, deutan_min, tritan_min});
}

SheetRecord assess(const Setting& setting, pc::ColorSelect colors, const pc::Monitor& monitor,
                   std::span<const std::uint8_t> pixel_values) {
  return assess(setting, colors, monitor, pixel_values,
                shown_picture(pixel_values, colors, monitor));
}

SheetRecord assess(const Setting& setting, pc::ColorSelect colors, const pc::Monitor& monitor,
                   std::span<const std::uint8_t> pixel_values, const pc::Image& picture) {
  const auto shown = [&](int value) {
    return monitor.solid(pc::graphics_color(colors, static_cast<std::uint8_t>(value)));
  };
  SheetRecord record;
  record.setting = setting;
  record.monitor = monitor;
  record.bright = colors.bright();
  record.background = shown(0);
  record.frame = shown(1);
  record.domino = shown(setting.domino_color);
  record.text = shown(3);
  record.frame_contrast = contrast_ratio(record.frame, record.background);
  record.domino_contrast = contrast_ratio(record.domino, record.background);
  record.text_contrast = contrast_ratio(record.text, record.background);
  record.grade = grade_for(record.text_contrast, record.domino_contrast);
  record.strokes = measure_strokes(pixel_values, picture);
  return record;
}

void add_dichromacy_minimums(SheetRecord& record) {
  const auto lowest_seen = [&](Vision vision) {
    return std::min({contrast_ratio(record.frame, record.background, vision),
                     contrast_ratio(record.domino, record.background, vision),
                     contrast_ratio(record.text, record.background, vision)});
  };
  record.protan_min = lowest_seen(Vision::protanopia);
  record.deutan_min = lowest_seen(Vision::deuteranopia);
  record.tritan_min = lowest_seen(Vision::tritanopia);
}

namespace {

// Types a few keys, each at the key wait that takes it, and stops the run at the key wait
// after the last: enough to enter a setting, without a key script.
class TypingFrontend final : public pc::Frontend {
 public:
  TypingFrontend(pc::Machine& machine, std::string_view keys)
      : machine_(machine), keys_(keys) {}
  pc::MachineTime now() const override { return clock_; }
  void wait(pc::WaitKind kind, pc::MachineTime deadline) override {
    if (kind == pc::WaitKind::timer) {
      if (deadline != pc::kNever && deadline > clock_) clock_ = deadline;
      return;
    }
    if (next_ == keys_.size()) machine_.halt(pc::Halt::Cause::stopped_waiting);
    machine_.keyboard().push(pc::Key{static_cast<std::uint8_t>(keys_[next_++]), 0});
  }

 private:
  pc::Machine& machine_;
  std::string keys_;
  std::size_t next_ = 0;  // the key typed at the next key wait
  pc::MachineTime clock_ = 0;
};

}  // namespace

BoardScreen board_screen(const Setting& setting) {
  // Off the stack: a caller may already hold a machine there, in a small stack.
  const auto held = std::make_unique<pc::Machine>(3);
  pc::Machine& machine = *held;
  const std::string keys = preview::entry_characters(setting);
  TypingFrontend frontend(machine, keys);
  machine.attach(frontend);
  machine.speaker().keep_record(false);
  screen::Screen screen(machine);
  preview::run_tool(screen);
  return {pixel_values_of(machine.adapter()), machine.adapter().color_select()};
}

SheetRecord record_for(const Setting& setting, const pc::Monitor& monitor) {
  const BoardScreen board = board_screen(setting);
  return assess(setting, board.colors, monitor, board.pixel_values);
}

}  // namespace sheet
