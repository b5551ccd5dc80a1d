// The verdict on a setting in words: one owner for the texts that every picture and
// front-end shows.

#include "sheet/verdict.hpp"

#include <cmath>
#include <cstdio>

namespace sheet {
namespace {

// A ratio as the pictures give it: to one decimal.
std::string ratio(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// An Lc or a share in percent: whole.
std::string whole(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

std::string hex(pc::Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

bool marked(const StrokeContrast& element) {
  return element.lost > kLostMark;
}

}  // namespace

std::string grade_text(const SheetRecord& record) {
  return std::string(grade_name(record.grade)) + ": text " + ratio(record.text_contrast) +
         ", dominoes " + ratio(record.domino_contrast);
}

std::string shown_text(const SheetRecord& record) {
  return "shown: text " + ratio(record.strokes.text.shown) + ", dominoes " +
         ratio(record.strokes.domino.shown);
}

std::string apca_text(const SheetRecord& record) {
  return "APCA Lc: text " + whole(record.strokes.text.apca) + ", dominoes " +
         whole(record.strokes.domino.apca);
}

std::optional<std::string> lost_text(const SheetRecord& record) {
  const bool text = marked(record.strokes.text), dominoes = marked(record.strokes.domino);
  if (!text && !dominoes) return std::nullopt;
  char line[64];
  if (text && dominoes) {
    std::snprintf(line, sizeof line, "lines lost: text %.0f%%, dominoes %.0f%%",
                  record.strokes.text.lost, record.strokes.domino.lost);
  } else {
    std::snprintf(line, sizeof line, "lines lost: %s %.0f%%", text ? "text" : "dominoes",
                  text ? record.strokes.text.lost : record.strokes.domino.lost);
  }
  return line;
}

std::string verdict_line(const SheetRecord& record) {
  // One formatting of the whole line: its code stays small on the page.
  const Setting& s = record.setting;
  const std::string monitor = monitor_label(record.monitor);
  const std::string knobs = knobs_label(record.monitor);
  const std::optional<std::string> lost = lost_text(record);
  const std::string_view grade = grade_name(record.grade);
  char text[512];
  std::snprintf(text, sizeof text,
                "%d,%d,%d on %s%s%s%s: %.*s (text %.1f Lc %.0f, dominoes %.1f Lc %.0f)%s%s",
                s.background, s.palette, s.domino_color, monitor.c_str(),
                knobs.empty() ? "" : " (", knobs.c_str(), knobs.empty() ? "" : ")",
                static_cast<int>(grade.size()), grade.data(), record.text_contrast,
                record.strokes.text.apca, record.domino_contrast, record.strokes.domino.apca,
                lost ? "; " : "", lost ? lost->c_str() : "");
  return text;
}

std::string colors_text(const SheetRecord& record) {
  const pc::ColorSelect colors{static_cast<std::uint8_t>(
      record.setting.background | (record.bright ? 0x10 : 0) | record.setting.palette << 5)};
  std::string text;
  for (std::uint8_t value = 0; value < 4; ++value) {
    if (value > 0) text += ' ';
    text += hex(record.monitor.solid(pc::graphics_color(colors, value)));
  }
  return text;
}

const SheetRecord* LiveVerdict::record(const Setting& setting, const pc::Monitor& monitor) {
  if (!preview::in_range(setting)) return nullptr;
  if (record_ && record_->setting == setting && record_->monitor == monitor) return &*record_;
  if (board_setting_ != setting) {
    board_ = board_screen(setting);
    board_setting_ = setting;
  }
  record_ = assess(setting, board_.colors, monitor, board_.pixel_values);
  line_ = verdict_line(*record_);
  return &*record_;
}

const std::string& LiveVerdict::line(const Setting& setting, const pc::Monitor& monitor) {
  static const std::string kNone;
  return record(setting, monitor) != nullptr ? line_ : kNone;
}

}  // namespace sheet
