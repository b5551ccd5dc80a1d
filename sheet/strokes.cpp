// What a monitor makes of the board's one-pixel lines and 8 x 8 characters, measured on the
// picture it shows rather than on solid areas of the same colours.

#include "sheet/strokes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "sheet/legibility.hpp"

namespace sheet {
namespace {

// On the page the strokes are measured once an entry or a monitor: there their code is
// kept small, for the page's download, rather than fast.
#if defined(__EMSCRIPTEN__)
#define DOMINO_SMALL_CODE __attribute__((minsize))
#else
#define DOMINO_SMALL_CODE
#endif

// Strictly inside the domino box, whose outline runs from (52, 115) to (138, 195).
constexpr int kDominoLeft = 53, kDominoRight = 137, kDominoTop = 116, kDominoBottom = 194;

bool in_domino_box(int x, int y) {
  return x >= kDominoLeft && x <= kDominoRight && y >= kDominoTop && y <= kDominoBottom;
}

enum class Element : std::uint8_t { none, frame, domino, text };

Element element_of(std::uint8_t value, int x, int y) {
  if (value == 0) return Element::none;
  if (in_domino_box(x, y)) return Element::domino;
  if (value == 1) return Element::frame;
  if (value == 3) return Element::text;
  return Element::none;
}

// Both luminances of a colour: WCAG 2's, and APCA's screen luminance.
struct Luminance {
  double wcag = 0, apca = 0;
};

// A picture's colours are a few hundred at most (a composite monitor's fringes), in runs:
// each one's luminance is worked out once, kept in a small table of open addressing.
class LuminanceCache {
 public:
  LuminanceCache() { keys_.fill(kEmpty); }

  Luminance of(pc::Rgb c) {
    const std::uint32_t key = static_cast<std::uint32_t>(c.r) << 16 |
                              static_cast<std::uint32_t>(c.g) << 8 | c.b;
    if (key == last_key_) return last_;
    std::size_t slot = (key * 2654435761u) >> (32 - kBits);
    for (std::size_t probes = 0; probes < kSlots; ++probes, slot = (slot + 1) & (kSlots - 1)) {
      if (keys_[slot] == key) return remember(key, values_[slot]);
      if (keys_[slot] != kEmpty) continue;
      keys_[slot] = key;
      values_[slot] = {relative_luminance(c), apca_luminance(c)};
      return remember(key, values_[slot]);
    }
    // Full, the table takes no more: such colours are worked out each time.
    return remember(key, {relative_luminance(c), apca_luminance(c)});
  }

 private:
  static constexpr int kBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no colour: colours are 24 bits

  Luminance remember(std::uint32_t key, Luminance l) {
    last_key_ = key;
    last_ = l;
    return l;
  }

  std::array<std::uint32_t, kSlots> keys_;
  std::array<Luminance, kSlots> values_{};
  std::uint32_t last_key_ = kEmpty;
  Luminance last_;
};

struct Sums {
  double wcag = 0, apca = 0;
  int count = 0;
  Luminance first;
  bool one = true;  // every pixel added has the same luminances
  void add(const Luminance& l) {
    if (count == 0) first = l;
    one = one && l.wcag == first.wcag && l.apca == first.apca;
    wcag += l.wcag;
    apca += l.apca;
    ++count;
  }
  // Where all are one the mean is that one exactly, not a sum's rounding of it: a solid
  // colour's strokes then measure as its solid area does.
  Luminance mean() const { return one ? first : Luminance{wcag / count, apca / count}; }
};

}  // namespace

PixelValues pixel_values_of(const pc::ColorGraphicsAdapter& adapter) {
  PixelValues values(static_cast<std::size_t>(kBoardWidth) * kBoardHeight);
  for (int y = 0; y < kBoardHeight; ++y)
    for (int x = 0; x < kBoardWidth; ++x)
      values[static_cast<std::size_t>(y * kBoardWidth + x)] = adapter.pixel(x, y);
  return values;
}

pc::Image shown_picture(std::span<const std::uint8_t> pixel_values, pc::ColorSelect colors,
                        const pc::Monitor& monitor) {
  pc::Image picture;
  picture.width = monitor.picture_width(kBoardWidth);
  picture.height = kBoardHeight;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  const std::array<std::uint8_t, 4> color_of{
      pc::graphics_color(colors, 0), pc::graphics_color(colors, 1), pc::graphics_color(colors, 2),
      pc::graphics_color(colors, 3)};
  std::array<std::uint8_t, kBoardWidth> line{};
  const pc::LineFrame frame{colors.background(), pc::BurstPhase::normal};
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x)
      line[static_cast<std::size_t>(x)] =
          color_of[pixel_values[static_cast<std::size_t>(y * kBoardWidth + x)] & 3];
    monitor.show_line(line, frame, picture.row(y));
  }
  return picture;
}

DOMINO_SMALL_CODE BoardStrokes measure_strokes(std::span<const std::uint8_t> pixel_values,
                                               const pc::Image& picture) {
  if (pixel_values.size() != static_cast<std::size_t>(kBoardWidth) * kBoardHeight ||
      picture.height != kBoardHeight || picture.width % kBoardWidth != 0 || picture.width == 0) {
    throw std::invalid_argument("the strokes are measured on a 320 x 200 four-colour screen");
  }
  const int dots = picture.width / kBoardWidth;
  const auto index = [](int x, int y) { return static_cast<std::size_t>(y * kBoardWidth + x); };

  // A board pixel's luminance as shown: the mean of its dots. Worked out where it is
  // needed rather than kept for every pixel (a megabyte held for a moment).
  const auto cache = std::make_unique<LuminanceCache>();  // 20 KiB: off the stack
  const auto shown = [&](std::size_t at) {
    const auto row = picture.row(static_cast<int>(at) / kBoardWidth);
    const auto x = static_cast<std::size_t>(static_cast<int>(at) % kBoardWidth);
    Luminance sum;
    for (int d = 0; d < dots; ++d) {
      const Luminance l = cache->of(row[x * static_cast<std::size_t>(dots) + static_cast<std::size_t>(d)]);
      sum.wcag += l.wcag;
      sum.apca += l.apca;
    }
    return dots == 1 ? sum : Luminance{sum.wcag / dots, sum.apca / dots};
  };

  // Each element's ink, and its ground: the background pixels among the eight around.
  constexpr std::size_t kElements = 4;
  // Each pixel's Element, as its number.
  std::vector<std::uint8_t> element(pixel_values.size());
  for (int y = 0; y < kBoardHeight; ++y)
    for (int x = 0; x < kBoardWidth; ++x)
      element[index(x, y)] =
          static_cast<std::uint8_t>(element_of(pixel_values[index(x, y)], x, y));
  std::array<Sums, kElements> ink, ground;
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      const std::size_t at = index(x, y);
      if (element[at] != 0) {
        ink[element[at]].add(shown(at));
        continue;
      }
      if (pixel_values[at] != 0) continue;
      std::array<bool, kElements> touches{};
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= kBoardWidth || ny >= kBoardHeight) continue;
          touches[element[index(nx, ny)]] = true;
        }
      }
      if (!touches[1] && !touches[2] && !touches[3]) continue;
      const Luminance here = shown(at);
      for (std::size_t e = 1; e < kElements; ++e)
        if (touches[e]) ground[e].add(here);
    }
  }

  // The strokes that vanish: each ink pixel against the ground's mean.
  std::array<Luminance, kElements> ground_mean{};
  std::array<int, kElements> lost{};
  for (std::size_t e = 1; e < kElements; ++e)
    if (ground[e].count > 0) ground_mean[e] = ground[e].mean();
  for (std::size_t at = 0; at < element.size(); ++at) {
    const std::size_t e = element[at];
    if (e == 0 || ground[e].count == 0) continue;
    if (contrast_ratio(shown(at).wcag, ground_mean[e].wcag) < 1.5) ++lost[e];
  }

  const auto figures = [&](Element which) {
    const auto e = static_cast<std::size_t>(which);
    StrokeContrast c;
    if (ink[e].count == 0 || ground[e].count == 0) return c;
    const Luminance mean = ink[e].mean();
    c.shown = contrast_ratio(mean.wcag, ground_mean[e].wcag);
    c.lost = 100.0 * lost[e] / ink[e].count;
    c.apca = std::abs(apca_contrast(mean.apca, ground_mean[e].apca));
    return c;
  };
  return {figures(Element::frame), figures(Element::domino), figures(Element::text)};
}

}  // namespace sheet
