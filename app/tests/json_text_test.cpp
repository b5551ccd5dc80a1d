// The dump's JSON writer against the JSON library's writing of the same values.

#include "app/json_text.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(JsonText, StringsAreEscapedAsTheLibraryEscapesThem) {
  // The length 12 is given because a string built from the bare pointer would end at the embedded
  // nul and keep only "nul ".
  const std::vector<std::string> cases = {
      "",
      "plain text",
      "a \"quoted\" word",
      "back\\slash",
      std::string("\b\f\n\r\t\x01\x1f\x7f", 8),
      std::string("nul \0 inside", 12),
      "\xE2\x95\x94\xE2\x95\x90 box drawing \xC3\xA9",  // UTF-8 passes as it is
      "/ solidus",
  };
  for (const std::string& text : cases) {
    // The trace shows the escaped form, so control characters stay readable in a failure message.
    SCOPED_TRACE(json(text).dump());
    EXPECT_EQ(app::json_string(text), json(text).dump());
    EXPECT_EQ(json::parse(app::json_string(text)).get<std::string>(), text);
  }
}

TEST(JsonText, NumbersAreWrittenAsTheLibraryWritesThem) {
  // The values sit on both sides of the change to an exponent: the library writes 0.0001 in plain
  // decimals but 1e-5 as 1e-05. 5e-324 and max() are the smallest and largest positive doubles.
  const std::vector<double> doubles = {
      0.0, -0.0, 1.0, -3.0, 0.1, 1.0 / 3.0, 1234.5678, 1e-5, 0.0001, 123456789012345.0,
      1e15, 1e16, 1.5e300, 5e-324, std::numeric_limits<double>::max(),
      128 * 2048000.0 / 1193180.0, 987654321.0 / 1193180.0,
  };
  for (const double value : doubles) {
    SCOPED_TRACE(value);
    // Only this text comparison can tell -0.0 from 0.0; the check after it compares doubles, where
    // the two are equal.
    EXPECT_EQ(app::json_number(value), json(value).dump());
    EXPECT_EQ(json::parse(app::json_number(value)).get<double>(), value);
  }
  // Not a number, and the infinities, as the library writes them.
  for (const double value : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
    // The library writes all three as null, which can't be read back as a double, so there is no
    // round trip here.
    EXPECT_EQ(app::json_number(value), json(value).dump());
  }
  for (const std::int64_t value : {std::int64_t{0}, std::int64_t{-1}, std::int64_t{255},
                                   std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(app::json_number(value), json(value).dump());
  }
  // This value lies above the signed range: passed through a signed 64-bit integer it would come
  // out as -1.
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(app::json_number(most), json(most).dump());
  EXPECT_EQ(app::json_bool(true), "true");
  EXPECT_EQ(app::json_bool(false), "false");
}

TEST(JsonText, ObjectsListTheirMembersInTheOrderOfTheirKeys) {
  // Values go in as finished JSON text, hence json_string around "normal". The keys are added out
  // of order and must come out by byte value: Z, cursor, end, end_ms, nested, tones, with the
  // capital first and "end" before the longer key it begins.
  const std::string text = app::JsonObject()
                               .add("tones", app::json_array({}))
                               .add("end", app::json_string("normal"))
                               .add("Z", app::json_null())
                               .add("cursor", app::json_array({app::json_number(3),
                                                               app::json_number(34)}))
                               .add("end_ms", app::json_number(1.5))
                               .add("nested", app::JsonObject().text())
                               .text();
  // The library's default object keeps its keys sorted, so the order written here doesn't matter.
  // The empty array and object are spelled out because bare braces would make a null.
  const json same = {{"tones", json::array()}, {"end", "normal"},        {"Z", nullptr},
                     {"cursor", {3, 34}},      {"end_ms", 1.5},          {"nested", json::object()}};
  EXPECT_EQ(text, same.dump());
  EXPECT_EQ(app::JsonObject().text(), "{}");
}

}  // namespace
