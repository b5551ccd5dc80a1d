#!/usr/bin/env bash
# The ends of a run in a window: Ctrl-Break from SIGINT and from Ctrl+Pause or
# Ctrl+ScrollLock (the report on stderr, the final screen kept until a key or a close),
# closing the window in the middle of the run, and SIGTERM. Every end has exit status 0.
# In three parts, each a test of its own with an X server of its own, so that they run
# side by side: PART is breaks, under_load or odd_ends.
#   window_end_test.sh DOMINO_COLORS CLOSE_WINDOW PART
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1
close_window=$2
part=$3
case $part in
  breaks | under_load | odd_ends) ;;
  *) echo "window_end_test.sh: no part '$part'" >&2; exit 2 ;;
esac

headless_shot broken 'R{Break}'

await_report() {
  for _ in $(seq 50); do
    grep -qx '\*Break\*' "$work/stderr" && return 0
    sleep 0.2
  done
  fail "no *Break* report on stderr"
}

# Breaks, closes and SIGTERM, one at a time.
breaks() {
  # SIGINT while a typed line waits: *Break*, and the screen stays until a key. A SIGINT
  # that lands before the script's R has been typed is a break at the command prompt,
  # which only beeps, so it is sent again until the report comes.
  start_tool --window --scale 5 --keys R
  for _ in $(seq 20); do
    kill -INT "$tool_pid"
    sleep 0.5
    grep -qx '\*Break\*' "$work/stderr" && break
  done
  await_report
  await_picture "$work/broken.png"
  sleep 0.5
  kill -0 "$tool_pid" 2>/dev/null || fail "the window did not wait for a key after the break"
  xdotool key space
  expect_exit 0

  # Ctrl+Pause, then the window closed instead of a key.
  start_tool --window --scale 5 --keys R
  xdotool key ctrl+Pause
  await_report
  await_picture "$work/broken.png"
  "$close_window" "$window_id"
  expect_exit 0

  # Ctrl+ScrollLock, for keyboards without Pause.
  start_tool --window --scale 1 --keys R
  xdotool key ctrl+Scroll_Lock
  await_report
  xdotool key space
  expect_exit 0

  # Closed at the command prompt, and while a tone plays.
  start_tool --window --scale 1
  "$close_window" "$window_id"
  expect_exit 0
  start_tool --window --scale 1
  xdotool key x
  "$close_window" "$window_id"
  expect_exit 0
  grep -q Break "$work/stderr" && fail "a report after closing the window"

  # SIGTERM ends the run cleanly.
  start_tool --window --scale 1
  kill -TERM "$tool_pid"
  expect_exit 0

  # With standard output a terminal, the end tells the setting then in force; into a pipe
  # or file it tells nothing.
  script -qec "$tool --window --scale 1 --setting 12,1,3 --keys 'R{Enter}0{Enter}{Enter}Q'" \
    /dev/null </dev/null >"$work/terminal-out" 2>&1 || fail "the run under script(1) failed"
  grep -q 'again with: domino-colors --setting 12,0,3' "$work/terminal-out" ||
    fail "no last setting told: $(cat -v "$work/terminal-out")"
  "$tool" --window --scale 1 --setting 12,1,3 --keys Q >"$work/out" || fail "the run failed"
  [ -s "$work/out" ] && fail "a last setting told into a file"

  # Destroyed by another client, at the command prompt and at the final screen of a break.
  start_tool --window --scale 1
  "$close_window" --destroy "$window_id"
  expect_exit 0
  [ -s "$work/stderr" ] && fail "words on stderr after the window was destroyed"
  start_tool --window --scale 1 --keys R
  xdotool key ctrl+Pause
  await_report
  "$close_window" --destroy "$window_id"
  expect_exit 0
}

# Each way to end a run, twelve times, under load.
under_load() {
  # Under load: the tool on one core shared with two busy loops, and each way to end a run
  # in turn. The tool's own threads (the signal relay, SDL's) wake its event wait as it
  # closes. The load stays on that core, so that tests running beside this one keep theirs.
  busy=()
  stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
    busy=()
  }
  trap 'stop_busy; cleanup' EXIT
  core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
  tool_runner=(taskset -c "$core")
  # Each loop ends by itself after a minute, should the test itself be killed.
  for _ in 1 2; do
    taskset -c "$core" bash -c 'stop=$((SECONDS + 60)); while [ "$SECONDS" -lt "$stop" ]; do :; done' &
    busy+=($!)
  done
  for round in $(seq 12); do
    start_tool --window --scale 1 --keys R
    case $((round % 4)) in
      0) "$close_window" "$window_id" ;;
      1) kill -TERM "$tool_pid" ;;
      2) xdotool key Return Return Return shift+q ;;
      3) # Breaks until the run ends: the report, then the final screen given up.
         for _ in $(seq 30); do
           kill -INT "$tool_pid" 2>/dev/null || break
           sleep 0.3
         done ;;
    esac
    expect_exit 0
    grep -v -x '\*Break\*' "$work/stderr" | grep -q . &&
      fail "words on stderr after round $round under load"
  done
  stop_busy
  tool_runner=()
}

# Closed descriptors, a lost connection, a window manager.
odd_ends() {
  # Started with standard input, output and error closed: they are /dev/null, so the window
  # system's connection is no standard descriptor and a break report cannot go into it; the
  # break is taken and SIGTERM still ends the run.
  "$tool" --window --scale 5 --keys R <&- >&- 2>&- &
  tool_pid=$!
  window_id=$(timeout 10 xdotool search --sync --onlyvisible --name '^domino-colors( - .*)?$' | head -1) ||
    fail "no window appeared with the standard descriptors closed"
  for fd in 0 1 2; do
    [ "$(readlink "/proc/$tool_pid/fd/$fd")" = /dev/null ] ||
      fail "descriptor $fd is $(readlink "/proc/$tool_pid/fd/$fd"), not /dev/null"
  done
  for _ in $(seq 20); do
    kill -INT "$tool_pid"
    sleep 0.5
    picture_matches "$work/broken.png" && break
  done
  await_picture "$work/broken.png"
  kill -TERM "$tool_pid"
  expect_exit 0
  # The tool's connection to the X server broken by another client (xkill): one line of the
  # tool's own, and status 1 (during a tone the machine's sound library may have spoken before:
  # only the tool's own words are looked at).
  for during_tone in no yes; do
    start_tool --window --scale 1
    [ "$during_tone" = yes ] && xdotool key x
    xdotool windowkill "$window_id"
    expect_exit 1
    [ "$(grep -v '^ALSA lib ' "$work/stderr")" = "domino-colors: the connection to the display was lost" ] ||
      fail "xkill's end said: $(cat -v "$work/stderr")"
  done

  # Under a window manager, the window destroyed by another client (xdotool windowclose), at
  # the command prompt and while a tone plays: the run ends, status 0, every time.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    # It ends with the X server, should the test fail meanwhile.
    window_manager=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
      fail "openbox did not start: $(cat "$work/openbox.log")"
    # With the window manager, Alt+Enter gives full screen and takes it back.
    geometry_becomes() {
      for _ in $(seq 50); do
        xdotool getwindowgeometry "$window_id" | grep -q "Geometry: $1\$" && return 0
        sleep 0.2
      done
      fail "the window never became $1: $(xdotool getwindowgeometry "$window_id")"
    }
    start_tool --window --scale 1
    geometry_becomes 352x264
    xdotool key alt+Return
    geometry_becomes 1920x1440
    xdotool key alt+Return
    geometry_becomes 352x264
    xdotool key shift+q
    expect_exit 0
    for round in $(seq 10); do
      start_tool --window --scale 1
      [ $((round % 2)) -eq 0 ] && xdotool key x
      xdotool windowclose "$window_id"
      expect_exit 0
    done
    kill "$window_manager"
    wait "$window_manager" 2>/dev/null || true
  elif [ "${CI:-}" = true ]; then
    fail "openbox is not installed (scripts/dev installs it)"
  fi
}

"$part"
echo "window ends, $part: ok"
