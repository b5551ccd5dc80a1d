// The contact sheet's data: the colour maths worked by hand, and every record held against
// the screen the tool shows for its setting.

#include "sheet/contact_sheet.hpp"
#include "sheet/testing/whole_sheet.hpp"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "app/testing/screen_view.hpp"
#include "sheet/legibility.hpp"

namespace sheet {
namespace {

constexpr pc::Rgb kBlack{0x00, 0x00, 0x00};
constexpr pc::Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr pc::Rgb kBrown{0xAA, 0x55, 0x00};
constexpr pc::Rgb kGray{0x55, 0x55, 0x55};
constexpr pc::Rgb kLowWhite{0xAA, 0xAA, 0xAA};

const ContactSheet& sheet() {
  static const ContactSheet made = make_contact_sheet(3);
  return made;
}

const SheetRecord& record_of(int background, int palette, int domino) {
  const auto& records = sheet().records;
  const auto found = std::find_if(records.begin(), records.end(), [&](const SheetRecord& r) {
    return r.setting == Setting{background, palette, domino};
  });
  EXPECT_NE(found, records.end());
  return *found;
}

TEST(Legibility, ContrastRatiosWorkedByHand) {
  // Channels of 0x55 and 0xAA are 0.0908 and 0.4020 in linear light; luminance weights
  // 0.2126, 0.7152, 0.0722.
  const struct {
    pc::Rgb a, b;
    double ratio;
  } cases[] = {
      {kBlack, kWhite, 21.0},                                         // (1 + 0.05) / (0 + 0.05)
      {kBrown, kBrown, 1.0},                                          // the same colour
      {kGray, kWhite, 1.05 / (0.0908 + 0.05)},                        // 7.46
      {kBlack, kLowWhite, 0.4520 / 0.05},                             // 9.04
      {kBlack, {0x00, 0x00, 0xAA}, (0.0722 * 0.4020 + 0.05) / 0.05},  // blue: 1.58
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(contrast_ratio(c.a, c.b), c.ratio, 0.005);
    EXPECT_NEAR(contrast_ratio(c.b, c.a), c.ratio, 0.005);
  }
}

TEST(Legibility, SimulatedVisionKeepsGraysAndDarkensRedForTheRedBlind) {
  // Each matrix maps white to white (its rows add up to 1) and black to black, so black on
  // high intensity white is 21:1 to every eye, and grays keep their luminance.
  for (const Vision vision :
       {Vision::normal, Vision::protanopia, Vision::deuteranopia, Vision::tritanopia}) {
    EXPECT_NEAR(contrast_ratio(kBlack, kWhite, vision), 21.0, 0.01);
    EXPECT_NEAR(relative_luminance(kGray, vision), relative_luminance(kGray), 0.001);
  }
  // Pure red, linear (1, 0, 0), to a protanope: the matrix's first column,
  // (0.152286, 0.114503, -0.003882), the last clamped to 0; against black 3.29 instead of
  // 5.25.
  const pc::Rgb red{0xFF, 0x00, 0x00};
  EXPECT_NEAR(relative_luminance(red, Vision::protanopia), 0.2126 * 0.152286 + 0.7152 * 0.114503,
              1e-6);
  EXPECT_NEAR(contrast_ratio(red, kBlack), (0.2126 + 0.05) / 0.05, 0.005);
  EXPECT_NEAR(contrast_ratio(red, kBlack, Vision::protanopia), 3.285, 0.005);
}

TEST(ContactSheet, BrownOnBrownIsOneToOneAndIllegible) {
  const SheetRecord& record = record_of(6, 0, 3);
  EXPECT_EQ(record.background, kBrown);
  EXPECT_EQ(record.domino, kBrown);
  EXPECT_EQ(record.text, kBrown);
  EXPECT_DOUBLE_EQ(record.text_contrast, 1.0);
  EXPECT_DOUBLE_EQ(record.domino_contrast, 1.0);
  EXPECT_EQ(record.grade, Grade::illegible);
  EXPECT_FALSE(record.bright);
  // The start-up colours: high intensity white text on gray.
  const SheetRecord& start = record_of(8, 1, 3);
  EXPECT_TRUE(start.bright);
  EXPECT_EQ(start.text, kWhite);
  EXPECT_NEAR(start.text_contrast, 7.46, 0.005);
}

TEST(ContactSheet, EveryRecordIsTheColorsOfItsScreen) {
  const auto& records = sheet().records;
  ASSERT_EQ(records.size(), 96u);
  std::set<std::tuple<int, int, int>> settings;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SheetRecord& record = records[i];
    const Setting s = record.setting;
    SCOPED_TRACE(entry_keys(s));
    settings.insert({s.background, s.palette, s.domino_color});
    EXPECT_EQ(record.bright, s.background >= 8);

    // Each pixel value of the dump shows in the picture as the record's colour for it.
    const app::testing::Json dump = app::testing::run_keys(entry_keys(s));
    ASSERT_EQ(dump["end"], "waiting");
    const pc::Image& picture = sheet().pictures[i];
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    std::array<std::set<std::uint32_t>, 4> seen;
    for (int y = 0; y < 200; ++y) {
      const std::string row = dump["pixels"][static_cast<std::size_t>(y)];
      for (int x = 0; x < 320; ++x) {
        const pc::Rgb c = picture.at(x, y);
        seen[static_cast<std::size_t>(row[static_cast<std::size_t>(x)] - '0')].insert(
            static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
      }
    }
    const auto one = [](pc::Rgb c) {
      return std::set<std::uint32_t>{static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b)};
    };
    EXPECT_EQ(seen[0], one(record.background));
    EXPECT_EQ(seen[1], one(record.frame));
    EXPECT_EQ(seen[3], one(record.text));
    EXPECT_EQ(seen[static_cast<std::size_t>(s.domino_color)], one(record.domino));
  }
  EXPECT_EQ(settings.size(), 96u);
}

// The grade's limits: illegible where the text or the dominoes fall below 1.5, readable
// where the text reaches 4.5 and the dominoes 3.0, poor between; each limit on both sides.
TEST(ContactSheet, TheGradeChangesExactlyAtItsLimits) {
  const struct {
    double text, dominoes;
    Grade grade;
  } cases[] = {
      {1.0, 1.0, Grade::illegible},     {1.4999, 21.0, Grade::illegible},
      {21.0, 1.4999, Grade::illegible}, {1.5, 1.5, Grade::poor},
      {1.5, 21.0, Grade::poor},         {21.0, 1.5, Grade::poor},
      {4.4999, 3.0, Grade::poor},       {4.5, 2.9999, Grade::poor},
      {3.0, 4.5, Grade::poor},          {4.5, 3.0, Grade::readable},
      {21.0, 21.0, Grade::readable},    {4.5, 1.4999, Grade::illegible},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grade_for(c.text, c.dominoes), c.grade)
        << "text " << c.text << ", dominoes " << c.dominoes;
  }
}

TEST(ContactSheet, GradesFollowTheRuleAndRanksGoByTheLowestRatio) {
  std::vector<const SheetRecord*> by_rank(97, nullptr);
  int grades[3] = {};
  for (const SheetRecord& record : sheet().records) {
    SCOPED_TRACE(entry_keys(record.setting));
    const double text = record.text_contrast, dominoes = record.domino_contrast;
    EXPECT_EQ(record.grade, grade_for(text, dominoes));
    ++grades[static_cast<int>(record.grade)];
    // The deficiencies never see more contrast than the lowest of the three ratios allows
    // to be counted: each is the lowest of its own three.
    EXPECT_LE(record.lowest(), std::min({record.frame_contrast, dominoes, text}));
    ASSERT_GE(record.rank, 1);
    ASSERT_LE(record.rank, 96);
    EXPECT_EQ(by_rank[static_cast<std::size_t>(record.rank)], nullptr) << "rank twice";
    by_rank[static_cast<std::size_t>(record.rank)] = &record;
  }
  for (std::size_t rank = 2; rank <= 96; ++rank) {
    const SheetRecord& better = *by_rank[rank - 1];
    const SheetRecord& worse = *by_rank[rank];
    EXPECT_GE(better.lowest(), worse.lowest()) << "rank " << rank;
    if (better.lowest() == worse.lowest()) {
      EXPECT_GE(better.text_contrast, worse.text_contrast) << "rank " << rank;
    }
  }
  // The best is readable to every eye; the settings meet every grade.
  EXPECT_EQ(by_rank[1]->grade, Grade::readable);
  for (const int count : grades)
    EXPECT_GT(count, 0);
}

TEST(ContactSheet, DataFilesHaveTheFieldsInOrder) {
  const std::string csv = records_csv(sheet().records);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "background,palette,domino_color,color_set,background_rgb,frame_rgb,domino_rgb,"
            "text_rgb,frame_contrast,domino_contrast,text_contrast,protan_min,deutan_min,"
            "tritan_min,grade,rank,monitor,card,frame_shown,domino_shown,text_shown,frame_lost,"
            "domino_lost,text_lost,text_apca,domino_apca,hue,saturation,contrast,brightness,"
            "hue_circle_grade");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 97);
  const auto json = nlohmann::json::parse(records_json(sheet().records));
  ASSERT_EQ(json.size(), 96u);
  // Brown on brown, and its line of the CSV.
  const auto& brown = json[6 * 6 + 2];
  EXPECT_EQ(brown["background"], 6);
  EXPECT_EQ(brown["palette"], 0);
  EXPECT_EQ(brown["domino_color"], 3);
  EXPECT_EQ(brown["color_set"], "normal");
  EXPECT_EQ(brown["background_rgb"], "#AA5500");
  EXPECT_EQ(brown["text_rgb"], "#AA5500");
  EXPECT_EQ(brown["text_contrast"], 1.0);
  EXPECT_EQ(brown["grade"], "illegible");
  EXPECT_EQ(brown["monitor"], "rgbi");
  EXPECT_EQ(brown["card"], "");
  const std::string line = "6,0,3,normal,#AA5500,#00AA00,#AA5500,#AA5500,";
  EXPECT_NE(csv.find("\n" + line), std::string::npos) << csv;
  EXPECT_NE(csv.find(line + "1.68,1.00,1.00,"), std::string::npos);
  EXPECT_NE(csv.find(",illegible,96,rgbi,,"), std::string::npos);
  // Its strokes as shown: brown on brown loses the text and the dominoes wholly, and the
  // frame's green keeps its solid 1.68.
  EXPECT_NE(csv.find(line + "1.68,1.00,1.00,1.00,1.00,1.00,illegible,87,rgbi,,1.68,1.00,1.00,0.00,"
                            "100.00,100.00,0.00,0.00,,,100,0,\n"),
            std::string::npos);
  EXPECT_EQ(brown["domino_lost"], 100.0);
  EXPECT_EQ(brown["text_apca"], 0.0);
  const auto old_green = nlohmann::json::parse(records_json(
      records_on(sheet(), pc::Monitor(pc::MonitorKind::green, pc::CardRevision::old_card))));
  EXPECT_EQ(old_green[0]["monitor"], "green");
  EXPECT_EQ(old_green[0]["card"], "old");
}

TEST(ContactSheet, GradesGoByTheColorsTheMonitorShows) {
  using pc::CardRevision;
  using pc::MonitorKind;
  // On the default monitor the records are the sheet's own.
  const std::vector<SheetRecord> rgbi = records_on(sheet(), pc::Monitor());
  for (std::size_t i = 0; i < rgbi.size(); ++i) {
    EXPECT_EQ(rgbi[i].text, sheet().records[i].text);
    EXPECT_EQ(rgbi[i].rank, sheet().records[i].rank);
  }
  // On the old card's monochrome screens palette 0's green, red and brown are one grey:
  // the frame, the dominoes and the text cannot be told apart, and on a blue background,
  // nearly the same grey, the board is illegible that reads on an RGBI monitor.
  for (const MonitorKind kind : {MonitorKind::green, MonitorKind::amber, MonitorKind::white}) {
    const pc::Monitor monitor(kind, CardRevision::old_card);
    SCOPED_TRACE(std::string(pc::monitor_name(kind)));
    const std::vector<SheetRecord> records = records_on(sheet(), monitor);
    for (const SheetRecord& r : records) {
      if (r.setting.palette != 0 || r.setting.background >= 8) continue;
      SCOPED_TRACE(entry_keys(r.setting));
      EXPECT_LT(contrast_ratio(r.frame, r.text), 1.15);
      EXPECT_LT(contrast_ratio(r.domino, r.text), 1.15);
      EXPECT_EQ(r.monitor, monitor);
    }
    for (const int domino : {1, 2, 3}) {
      const auto at = static_cast<std::size_t>(1 * 6 + domino - 1);  // background 1, palette 0
      EXPECT_EQ(records[at].setting, (Setting{1, 0, domino}));
      EXPECT_EQ(records[at].grade, Grade::illegible);
      EXPECT_NE(rgbi[at].grade, Grade::illegible);
    }
    // The new card keeps them apart.
    const std::vector<SheetRecord> newer =
        records_on(sheet(), pc::Monitor(kind, CardRevision::new_card));
    EXPECT_GT(contrast_ratio(newer[0].frame, newer[0].text), 1.2);
  }
  // The composite colour monitor has no brown: brown on brown is olive on olive, still
  // one colour, still illegible; the old card's blue and brown come out as one lightness.
  const pc::Monitor composite(MonitorKind::composite, CardRevision::old_card);
  const std::vector<SheetRecord> on_composite = records_on(sheet(), composite);
  const SheetRecord& olive = on_composite[6 * 6 + 2];
  EXPECT_EQ(olive.setting, (Setting{6, 0, 3}));
  EXPECT_EQ(olive.background, (pc::Rgb{0x58, 0x6A, 0x00}));
  EXPECT_EQ(olive.grade, Grade::illegible);
  EXPECT_EQ(on_composite[1 * 6 + 2].grade, Grade::illegible);
  EXPECT_NE(rgbi[1 * 6 + 2].grade, Grade::illegible);
}

TEST(ContactSheet, GradesFollowTheKnobsAndTheHueCircleGradeIsTheLowestAllRound) {
  using pc::CardRevision;
  using pc::MonitorKind;
  // The grades are those of the colours shown with the knobs set: with the contrast all the
  // way down every setting is one grey, illegible; the 5153's contrast dims colours 0-7
  // alone: the normal set's white text goes black, the bright set keeps its colours.
  for (const SheetRecord& r :
       records_on(sheet(),
                  pc::Monitor(MonitorKind::rgbi, CardRevision::new_card, pc::Knobs{0, 100, 0, 0})))
    EXPECT_EQ(r.grade, Grade::illegible) << entry_keys(r.setting);
  const pc::Monitor dim(MonitorKind::ibm_5153, CardRevision::new_card, pc::Knobs{0, 100, 0, 0});
  const SheetRecord bright_text = records_on(sheet(), dim)[0 * 6 + 1 * 3 + 2];  // 0,1,3
  EXPECT_EQ(bright_text.setting, (Setting{0, 1, 3}));
  EXPECT_EQ(bright_text.text, (pc::Rgb{0, 0, 0}));  // colour 7 dimmed to black on black
  EXPECT_EQ(records_on(sheet(), dim)[8 * 6 + 1 * 3 + 2].text, (pc::Rgb{0xFF, 0xFF, 0xFF}));

  for (const CardRevision card : pc::kCardRevisions) {
    const pc::Monitor monitor(MonitorKind::composite, card, pc::Knobs{0, 100, 90, 0});
    std::vector<SheetRecord> records = records_on(sheet(), monitor);
    add_hue_circle_grades(records);
    // Each record's lowest grade is no better than its grade at any hue of the circle, and
    // equal to it at one.
    // The grade at a hue, from the solid colours of the board there as the grade is defined.
    std::vector<std::vector<Grade>> around;
    for (int hue = -180; hue < 180; hue += kHueCircleStep) {
      pc::Knobs knobs = monitor.knobs();
      knobs.hue_degrees = hue;
      const pc::Monitor turned(MonitorKind::composite, card, knobs);
      std::vector<Grade> grades;
      for (std::size_t i = 0; i < records.size(); ++i) {
        const auto shown = [&](int value) {
          return turned.solid(
              pc::graphics_color(sheet().colors[i], static_cast<std::uint8_t>(value)));
        };
        grades.push_back(
            grade_for(contrast_ratio(shown(3), shown(0)),
                      contrast_ratio(shown(records[i].setting.domino_color), shown(0))));
      }
      around.push_back(grades);
    }
    int readable_all_round = 0, lost_somewhere = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_TRUE(records[i].hue_circle_grade.has_value());
      const Grade lowest = *records[i].hue_circle_grade;
      bool reached = false;
      for (const auto& at_hue : around) {
        EXPECT_GE(lowest, at_hue[i]) << entry_keys(records[i].setting);
        reached = reached || lowest == at_hue[i];
      }
      EXPECT_TRUE(reached) << entry_keys(records[i].setting);
      readable_all_round += lowest == Grade::readable;
      lost_somewhere += records[i].grade == Grade::readable && lowest != Grade::readable;
    }
    // Some settings read however the tint is turned, and some that read at the default do
    // not all round.
    EXPECT_GT(readable_all_round, 0) << pc::card_name(card);
    EXPECT_GT(lost_somewhere, 0) << pc::card_name(card);
  }
  // Off the composite colour monitor there is no hue to turn.
  std::vector<SheetRecord> amber = records_on(sheet(), pc::Monitor(MonitorKind::amber));
  add_hue_circle_grades(amber);
  EXPECT_FALSE(amber[0].hue_circle_grade.has_value());
  const std::string csv = records_csv(amber);
  EXPECT_NE(csv.find(",amber,new,"), std::string::npos) << csv.substr(0, 400);
  EXPECT_NE(csv.find(",,,100,0,\n"), std::string::npos) << csv.substr(0, 400);
}

// A PNG's pixels as RGB, read by libpng.
pc::Image decoded(const std::vector<std::uint8_t>& bytes, bool& mapped) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  pc::Image image;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    ADD_FAILURE() << png.message;
    return image;
  }
  mapped = (png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  png.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  EXPECT_NE(png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr), 0)
      << png.message;
  return image;
}

// The sheet's PNG, drawn a band at a time into its colour map, holds the pixels of the
// sheet drawn whole, the tiles scaled whole: for the tool's own screens, and for screens
// of other shapes and of many colours, as other monitors show them.
TEST(ContactSheet, ItsFileHoldsThePixelsOfTheSheetDrawnWhole) {
  // Each tile `colours` colours of its own, or the same ones in every tile.
  const auto many_colored = [](int width, int colors, bool own) {
    ContactSheet made = sheet();
    for (std::size_t i = 0; i < made.pictures.size(); ++i) {
      pc::Image& picture = made.pictures[i];
      picture.width = width;
      picture.pixels.resize(static_cast<std::size_t>(width) * picture.height);
      for (std::size_t p = 0; p < picture.pixels.size(); ++p) {
        // Runs of one colour, changing across rows and columns.
        const auto n = static_cast<int>((p / 3 + p / static_cast<std::size_t>(width) + i) %
                                        static_cast<std::size_t>(colors));
        picture.pixels[p] = {static_cast<std::uint8_t>(n * 37),
                             static_cast<std::uint8_t>(own ? i : 0),
                             static_cast<std::uint8_t>(n * 11 + 5)};
      }
    }
    made.pictures[5] = pc::Image{};  // a screen with no picture shows black
    return made;
  };
  const ContactSheet wide = many_colored(640, 3, false);  // columns blended two to one
  const ContactSheet colorful = many_colored(320, 40, true);
  const ContactSheet composite = make_contact_sheet(3, pc::Monitor(pc::MonitorKind::composite));
  const struct {
    const char* what;
    const ContactSheet& made;
    int scale;
    bool mapped;
    SheetLayout layout = SheetLayout::wide;
  } cases[] = {
      {"the tool's screens", sheet(), 1, true},
      {"the tool's screens", sheet(), 2, true},
      {"640 pixels wide", wide, 1, true},
      {"40 colours a screen", colorful, 1, false},
      {"a composite monitor", composite, 1, false},
      {"the tool's screens, square", sheet(), 1, true, SheetLayout::square},
      {"a composite monitor, square", composite, 2, false, SheetLayout::square},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ", scale " << c.scale);
    bool mapped = false;
    const pc::Image file = decoded(contact_sheet_png(c.made, c.scale, c.layout), mapped);
    const pc::Image whole = draw_whole_sheet(c.made, c.scale, c.layout);
    EXPECT_EQ(mapped, c.mapped);
    ASSERT_EQ(file.width, whole.width);
    ASSERT_EQ(file.height, whole.height);
    std::size_t differ = 0;
    for (std::size_t p = 0; p < whole.pixels.size(); ++p)
      differ += !(file.pixels[p] == whole.pixels[p]);
    EXPECT_EQ(differ, 0u);
  }
}

// Each layout puts every tile where its geometry says, one to a setting, and its words
// where they can be read: inside the sheet, none over another or over a tile, however long
// the monitor's line in the legend is. The square one is near a screen's or a page's shape
// and stays within the 16384 pixels a side that common tools open, at the largest scale.
TEST(ContactSheet, EachLayoutKeepsItsWordsClearOfEachOtherAndOfTheTiles) {
  pc::Knobs turned;
  turned.hue_degrees = -175;
  turned.saturation_percent = 150;
  turned.contrast_percent = 45;
  turned.brightness_percent = -15;
  const ContactSheet knobs = make_contact_sheet(
      3, pc::Monitor(pc::MonitorKind::composite, pc::CardRevision::old_card, turned));
  const auto overlap = [](const host::picture::Rect& a, const host::picture::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  for (const SheetLayout layout : {SheetLayout::wide, SheetLayout::square}) {
    for (const ContactSheet* made : {&sheet(), &knobs}) {
      SCOPED_TRACE(testing::Message() << sheet_layout_name(layout) << " on "
                                      << pc::monitor_label(made->records[0].monitor));
      const SheetGeometry g = sheet_geometry(1, layout, made->records[0].monitor);
      std::vector<host::picture::Rect> glyphs, tiles;
      for (const SheetItem& item : lay_out_contact_sheet(*made, g)) {
        EXPECT_TRUE(item.box.x >= 0 && item.box.y >= 0 && item.box.x + item.box.w <= g.width &&
                    item.box.y + item.box.h <= g.height);
        if (item.kind == SheetItem::Kind::glyph) glyphs.push_back(item.box);
        if (item.kind == SheetItem::Kind::tile) {
          const Setting& setting = made->records[item.picture].setting;
          const host::picture::Rect where =
              g.tile(setting.background, setting.palette * 3 + setting.domino_color - 1);
          EXPECT_TRUE(item.box.x == where.x && item.box.y == where.y && item.box.w == where.w &&
                      item.box.h == where.h);
          tiles.push_back(item.box);
        }
      }
      ASSERT_EQ(tiles.size(), 96u);
      int crossing = 0;
      for (std::size_t i = 0; i < tiles.size(); ++i) {
        for (std::size_t j = i + 1; j < tiles.size(); ++j)
          crossing += overlap(tiles[i], tiles[j]);
      }
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t j = i + 1; j < glyphs.size(); ++j)
          crossing += overlap(glyphs[i], glyphs[j]);
        for (const host::picture::Rect& tile : tiles)
          crossing += overlap(glyphs[i], tile);
      }
      EXPECT_EQ(crossing, 0);
    }
  }
  const SheetGeometry square = sheet_geometry(1, SheetLayout::square);
  const double shape = static_cast<double>(square.width) / square.height;
  EXPECT_TRUE(shape > 0.7 && shape < 1.3) << square.width << " x " << square.height;
  const SheetGeometry largest = sheet_geometry(4, SheetLayout::square);
  EXPECT_LE(std::max(largest.width, largest.height), 16384);
  EXPECT_GT(sheet_geometry(4).width, 16384);  // what the square layout is for
}

}  // namespace
}  // namespace sheet
