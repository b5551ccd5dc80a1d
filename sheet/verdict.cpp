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
  const StrokeContrast& text = record.strokes.text;
  const StrokeContrast& domino = record.strokes.domino;
  if (!marked(text) && !marked(domino)) return std::nullopt;
  std::string line = "lines lost:";
  if (marked(text)) line += " text " + whole(text.lost) + "%";
  if (marked(text) && marked(domino)) line += ",";
  if (marked(domino)) line += " dominoes " + whole(domino.lost) + "%";
  return line;
}

std::string verdict_line(const SheetRecord& record) {
  const Setting& s = record.setting;
  std::string line = std::to_string(s.background) + "," + std::to_string(s.palette) + "," +
                     std::to_string(s.domino_color) + " on " + monitor_label(record.monitor) +
                     ": " + std::string(grade_name(record.grade)) + " (text " +
                     ratio(record.text_contrast) + " Lc " + whole(record.strokes.text.apca) +
                     ", dominoes " + ratio(record.domino_contrast) + " Lc " +
                     whole(record.strokes.domino.apca) + ")";
  if (const auto lost = lost_text(record)) line += "; " + *lost;
  return line;
}

}  // namespace sheet
