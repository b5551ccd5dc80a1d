// The verdict on a setting in words: one owner for the texts that every picture and
// front-end shows.

#include "sheet/verdict.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sheet {
namespace {

// A ratio as the pictures give it: to one decimal.
std::string ratio(double value) {
  return fixed_text(value, 1);
}

// An Lc or a share in percent: whole.
std::string whole(double value) {
  return fixed_text(value, 0);
}

std::string hex(pc::Rgb c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const std::uint8_t part : {c.r, c.g, c.b}) {
    text += kDigits[part >> 4];
    text += kDigits[part & 0xF];
  }
  return text;
}

// The decimal digits of mantissa * 2^exponent, a whole number (exponent >= 0).
std::string whole_digits(std::uint64_t mantissa, int exponent) {
  // Base 10^9 limbs, the lowest first, doubled once for each power of two.
  constexpr std::uint32_t kLimb = 1'000'000'000;
  // Three limbs hold any 64-bit mantissa, since 2^64 is below 10^27. High limbs may start as zero
  // and are dropped before printing.
  std::vector<std::uint32_t> limbs = {static_cast<std::uint32_t>(mantissa % kLimb),
                                      static_cast<std::uint32_t>(mantissa / kLimb % kLimb),
                                      static_cast<std::uint32_t>(mantissa / kLimb / kLimb)};
  for (int i = 0; i < exponent; ++i) {
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      // A limb stays below 10^9, so the doubled value is at most 1,999,999,999: it fits 32 bits,
      // and one subtraction with a carry of 0 or 1 is enough.
      const std::uint32_t doubled = limb * 2 + carry;
      carry = doubled >= kLimb ? 1 : 0;
      limb = doubled - carry * kLimb;
    }
    // Growing the vector has to wait until the loop over it has ended, because push_back may
    // invalidate its iterators.
    if (carry != 0) limbs.push_back(carry);
  }
  // One limb always stays, so zero prints as "0".
  while (limbs.size() > 1 && limbs.back() == 0)
    limbs.pop_back();
  std::string text = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    // Lower limbs need their leading zeros: limbs {5, 1} stand for 1000000005, not 15.
    text += std::string(9 - part.size(), '0') + part;
  }
  return text;
}

bool marked(const StrokeContrast& element) {
  return element.lost > kLostMark;
}

}  // namespace

// Writes the value as printf's %.*f does, from integers alone. At most 3 places: the mantissa is
// below 2^53 and 2^53 * 1000 is still below 2^63, while a scale of 10000 could overflow 64 bits.
std::string fixed_text(double value, int places) {
  // The sign bit is read instead of comparing with zero, so -0.0 keeps its minus, and so does
  // -0.04 to one place: "-0.0".
  std::string text = std::signbit(value) ? "-" : "";
  value = std::fabs(value);
  if (std::isnan(value)) return text + "nan";
  if (std::isinf(value)) return text + "inf";
  std::uint64_t scale = 1;
  for (int i = 0; i < places; ++i)
    scale *= 10;
  // The value is exactly mantissa * 2^exponent, the mantissa below 2^53.
  int exponent = 0;
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(std::frexp(value, &exponent), 53));
  exponent -= 53;
  std::string digits;
  if (exponent >= 0) {
    // A value with no binary fraction has only zeros after the point; they are appended here and
    // split off below.
    digits = whole_digits(mantissa, exponent) + std::string(static_cast<std::size_t>(places), '0');
  } else {
    // value * scale, below 2^63, split at the binary point and rounded half to even.
    const std::uint64_t scaled = mantissa * scale;
    std::uint64_t kept = 0;
    // From -64 down the scaled value is under 2^63 / 2^64, less than a half, so it rounds to 0.
    // Skipping it also keeps every shift below 64, where shifting is defined.
    if (exponent > -64) {
      const int shift = -exponent;
      kept = scaled >> shift;
      const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      // A tie goes to the even neighbour: 0.25 to one place is 2.5 tenths, kept is 2 and stays,
      // giving 0.2; 1.5 to none goes up to 2.
      if (rest > half || (rest == half && (kept & 1u) != 0)) ++kept;
    }
    digits = std::to_string(kept);
  }
  if (places > 0) {
    const auto point = static_cast<std::size_t>(places);
    // At least one digit must stand before the point: 0.04 to two places has digits "4", padded to
    // "004" and then split as "0.04".
    if (digits.size() <= point) digits.insert(0, point + 1 - digits.size(), '0');
    digits.insert(digits.size() - point, ".");
  }
  return text + digits;
}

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

// Names just the elements whose loss exceeds kLostMark; with neither there is no text, and
// verdict_line leaves the clause out.
std::optional<std::string> lost_text(const SheetRecord& record) {
  const bool text = marked(record.strokes.text), dominoes = marked(record.strokes.domino);
  if (!text && !dominoes) return std::nullopt;
  if (text && dominoes) {
    return "lines lost: text " + whole(record.strokes.text.lost) + "%, dominoes " +
           whole(record.strokes.domino.lost) + "%";
  }
  return std::string("lines lost: ") + (text ? "text " : "dominoes ") +
         whole(text ? record.strokes.text.lost : record.strokes.domino.lost) + "%";
}

std::string verdict_line(const SheetRecord& record) {
  const Setting& s = record.setting;
  std::string line = std::to_string(s.background) + "," + std::to_string(s.palette) + "," +
                     std::to_string(s.domino_color) + " on " + monitor_label(record.monitor);
  if (const std::string knobs = knobs_label(record.monitor); !knobs.empty()) {
    line += " (" + knobs + ")";
  }
  line += ": ";
  line += grade_name(record.grade);
  line += " (text " + ratio(record.text_contrast) + " Lc " + whole(record.strokes.text.apca) +
          ", dominoes " + ratio(record.domino_contrast) + " Lc " +
          whole(record.strokes.domino.apca) + ")";
  if (const std::optional<std::string> lost = lost_text(record)) line += "; " + *lost;
  return line;
}

std::string colors_text(const SheetRecord& record) {
  // Background in the low four bits, bright in bit 4, palette in bit 5: 8 with bright and palette
  // 1 gives 0x38.
  const pc::ColorSelect colors{static_cast<std::uint8_t>(
      record.setting.background | (record.bright ? 0x10 : 0) | record.setting.palette << 5)};
  std::string text;
  for (std::uint8_t value = 0; value < 4; ++value) {
    if (value > 0) text += ' ';
    text += hex(record.monitor.solid(pc::graphics_color(colors, value)));
  }
  return text;
}

// Null for a setting out of range. Otherwise the pointer is into the record held here, which a
// later call for another setting or monitor overwrites.
const SheetRecord* LiveVerdict::record(const Setting& setting, const pc::Monitor& monitor) {
  if (!preview::in_range(setting)) return nullptr;
  if (record_ && record_->setting == setting && record_->monitor == monitor) return &*record_;
  // The board depends on the setting alone, so a change of monitor or knobs reuses it and repeats
  // just the assessment.
  if (board_setting_ != setting) {
    board_ = board_screen(setting);
    board_setting_ = setting;
  }
  record_ = assess(setting, board_.colors, monitor, board_.pixel_values);
  // Renewed together with the record, so that line() can return it after a cached hit too.
  line_ = verdict_line(*record_);
  return &*record_;
}

const std::string& LiveVerdict::line(const Setting& setting, const pc::Monitor& monitor) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string kNone;
  return record(setting, monitor) != nullptr ? line_ : kNone;
}

}  // namespace sheet
