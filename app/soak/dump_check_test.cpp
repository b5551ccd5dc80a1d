// The soak's checks: real dumps pass them, and each kind of broken dump is caught.

#include "app/soak/dump_check.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "app/headless_session.hpp"
#include "app/soak/random_script.hpp"
#include "host/key_script.hpp"

namespace soak {
namespace {

// Runs the script in this process and keeps only the dump; the picture is dropped, so these tests
// leave picture_problems alone.
nlohmann::json dump_of(std::string_view keys, std::uint8_t launch_mode = 3) {
  return app::run_headless_session(host::KeyScript(std::string(keys)), launch_mode).dump;
}

// Puts each problem on its own line. A dump that passes gives an empty string, so comparing with
// "" prints the problems themselves when a test fails.
std::string joined(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& problem : problems)
    text += problem + "\n";
  return text;
}

TEST(SoakChecks, DumpsOfEveryKindOfEndPass) {
  // Graphics while waiting, two tones of the refusal sound, a normal end in text mode from
  // launch mode 0, the help page, and a break at a typed line.
  for (const auto& [keys, launch_mode] : std::initializer_list<std::pair<std::string_view, int>>{
           {"", 3}, {"R{Up}", 3}, {"Q", 0}, {"H", 7}, {"R12{Break}", 3}}) {
    SCOPED_TRACE(keys);
    const auto dump = dump_of(keys, static_cast<std::uint8_t>(launch_mode));
    EXPECT_EQ(joined(dump_problems(dump)), "");
  }
}

// Each case damages a copy of a good dump in one place and looks for its message by substring, so
// further problems reported for the same damage do no harm.
TEST(SoakChecks, BrokenDumpsAreCaught) {
  const nlohmann::json waiting = dump_of("R{Up}");  // graphics, two tones, waiting
  const nlohmann::json ended = dump_of("Q");
  const struct {
    // A reference, since many cases share one base; both bases must outlive the table.
    const nlohmann::json& base;
    std::function<void(nlohmann::json&)> breaks;
    std::string_view caught;
  } cases[] = {
      {waiting, [](nlohmann::json& d) { d.erase("cursor"); }, "no field \"cursor\""},
      {waiting, [](nlohmann::json& d) { d["end"] = "crashed"; }, "\"end\""},
      {waiting, [](nlohmann::json& d) { d["completion_code"] = 0; }, "\"completion_code\""},
      {ended, [](nlohmann::json& d) { d["completion_code"] = 3; },
       "completion code 3 after a normal end"},
      {ended, [](nlohmann::json& d) { d["completion_code"] = nullptr; }, "\"completion_code\""},
      {waiting, [](nlohmann::json& d) { d["bios_mode"] = 8; }, "\"bios_mode\""},
      {waiting, [](nlohmann::json& d) { d["pixels"][199] = "4" + std::string(319, '0'); },
       "\"pixels\" row"},
      {waiting, [](nlohmann::json& d) { d["pixels"][7] = std::string(319, '0'); },
       "\"pixels\" row 7"},
      {waiting, [](nlohmann::json& d) { d["pixels"].erase(0); }, "199 rows"},
      {waiting,
       [](nlohmann::json& d) {
         // Row 26 is one past the last of 25 rows; the column is valid, so only the row check can
         // catch it.
         d["cursor"] = {26, 1};
       },
       "off the grid"},
      {waiting,
       [](nlohmann::json& d) {
         // The reverse case: row 3 is valid and column 41 is one past the 40 columns of this
         // screen.
         d["cursor"] = {3, 41};
       },
       "off the grid"},
      {waiting,
       [](nlohmann::json& d) {
         // Positions count from 1, so 0 is already outside.
         d["cursor"] = {0, 1};
       },
       "off the grid"},
      {ended, [](nlohmann::json& d) { d["chars"][0] = "G0"; }, "\"chars\" row 0"},
      {waiting, [](nlohmann::json& d) { d["font"].erase(255); }, "\"font\""},
      {waiting, [](nlohmann::json& d) { d["monitor"] = "tv"; }, "\"monitor\" is"},
      {waiting, [](nlohmann::json& d) { d["card"] = "old"; }, "\"card\" is"},
      {waiting,
       [](nlohmann::json& d) {
         // The name is accepted here, unlike "tv" above; what fails is naming a monitor while the
         // card stays null.
         d["monitor"] = "green";
       },
       "\"card\" is null"},
      {waiting,
       [](nlohmann::json& d) {
         // Moves the second tone to 1 ms before the first ends, which is why the base must hold
         // two tones.
         d["tones"][1]["start_ms"] = d["tones"][0]["end_ms"].get<double>() - 1;
       },
       "overlaps the tone before"},
      {waiting, [](nlohmann::json& d) { d["tones"][0]["units"] = 2; }, "longer than its units"},
      {waiting, [](nlohmann::json& d) { d["tones"][0]["end_ms"] = -1.0; }, "ends before it starts"},
      {ended,
       [](nlohmann::json& d) {
         // The outer braces make an array of one tone object. Its 128 units leave room for 200 ms,
         // so the end of the run is the limit it breaks.
         d["tones"] = {{{"start_ms", 0.0}, {"hz", 800}, {"units", 128}, {"end_ms", 200.0}}};
       },
       "past the end of the run"},
      {waiting, [](nlohmann::json& d) { d.erase("tones_left_out"); }, "no field \"tones_left_out\""},
      {waiting, [](nlohmann::json& d) { d["tones_left_out"] = -1; }, "\"tones_left_out\" is -1"},
      {waiting, [](nlohmann::json& d) { d["tones_left_out"] = 3; }, "with 2 tones listed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caught);
    // Copied so that one case's damage never reaches the next.
    nlohmann::json dump = c.base;
    c.breaks(dump);
    EXPECT_NE(joined(dump_problems(dump)).find(c.caught), std::string::npos)
        << joined(dump_problems(dump));
  }
}

TEST(SoakChecks, ScriptsAreMadeAgainFromTheirSeedAndParse) {
  // The ending changes which draws are made, so both paths need the check.
  for (const Ending ending : {Ending::allowed, Ending::never}) {
    Random first(script_seed(7, 3));
    Random second(script_seed(7, 3));
    const std::string script = random_script(first, 2000, ending);
    EXPECT_EQ(script, random_script(second, 2000, ending));
    // The count is exact even with bursts: each repeated key counts as one event, and a burst is
    // cut to the room left. At 1990 events made, a burst of 300 adds only 10.
    EXPECT_EQ(host::parse_key_script(script).size(), 2000u);
    if (ending == Ending::never) {
      // Neither Q nor q (which quit at the prompt), code 3 (the break key at a typed line),
      // nor a break.
      for (const host::ScriptEvent& event : host::parse_key_script(script)) {
        EXPECT_FALSE(std::holds_alternative<host::BreakEvent>(event));
        if (const auto* key = std::get_if<pc::Key>(&event)) {
          // The generator steps past these codes: Q (81) becomes R (82), {Char 3} becomes {Char 4}
          // and {Ctrl-C} becomes {Ctrl-D}.
          EXPECT_TRUE(key->code != 'Q' && key->code != 'q' && key->code != 3) << int{key->code};
        }
      }
    }
  }
}

}  // namespace
}  // namespace soak
