// Process signals during a headless run: SIGINT is the break key, SIGTERM and SIGHUP stop the
// run at its next wait. Each signal is raised before the wait, so the handler has noted it
// when the front-end looks.

#include <gtest/gtest.h>

#include <csignal>

#include "app/headless_session.hpp"
#include "host/headless/headless_frontend.hpp"
#include "host/signals.hpp"
#include "pc/machine.hpp"

namespace app {
namespace {

host::KeyScript script_of(std::string_view text) {
  return host::KeyScript(std::string(text));
}

TEST(HeadlessSignals, BreaksComeBeforeTheScriptAndPileUpIntoOne) {
  host::HostSignals signals;
  pc::Machine machine(3);
  host::HeadlessFrontend frontend(machine, script_of("a"), &signals);
  machine.attach(frontend);
  int breaks = 0;
  machine.keyboard().set_break_handler([&breaks] { ++breaks; });

  std::raise(SIGINT);
  std::raise(SIGINT);
  frontend.wait(pc::WaitKind::key, pc::kNever);
  EXPECT_EQ(breaks, 1);
  EXPECT_FALSE(machine.keyboard().key_waiting());

  frontend.wait(pc::WaitKind::key, pc::kNever);
  EXPECT_EQ(breaks, 1);
  ASSERT_TRUE(machine.keyboard().key_waiting());
  EXPECT_EQ(machine.keyboard().read().code, 'a');

  // A break cuts a timer wait short: the clock stays where it was.
  std::raise(SIGINT);
  frontend.wait(pc::WaitKind::timer, pc::time_from_ms(100));
  EXPECT_EQ(breaks, 2);
  EXPECT_EQ(frontend.now(), 0);
}

TEST(HeadlessSignals, TerminationStopsTheRunAtItsNextWait) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    host::HostSignals signals;
    std::raise(signal_number);
    // Without the signal, Q would end the run normally in text mode.
    const HeadlessSession session =
        run_headless_session(script_of("Q"), 3, ToneRecord::on, &signals);
    EXPECT_EQ(session.dump["end"], "waiting");
    EXPECT_TRUE(session.dump["completion_code"].is_null());
    EXPECT_EQ(session.dump["display_mode"], "graphics");
    EXPECT_EQ(session.dump["time_ms"], 0.0);
  }
}

TEST(HeadlessSignals, InterruptAtTheCommandPromptIsTheKeyWithCode3) {
  host::HostSignals signals;
  std::raise(SIGINT);
  // The break is taken by the prompt's single-key read as code 3, which is no command and
  // gets a beep; the run then goes on with the script and quits.
  const HeadlessSession session = run_headless_session(script_of("Q"), 3, ToneRecord::on, &signals);
  EXPECT_EQ(session.dump["end"], "normal");
  ASSERT_EQ(session.dump["tones"].size(), 1u);
  EXPECT_EQ(session.dump["tones"][0]["hz"], 800);
  EXPECT_EQ(session.dump["tones"][0]["start_ms"], 0.0);
}

}  // namespace
}  // namespace app
