#!/usr/bin/env bash
# The tool in a real window, typed at with real key events: the help page and back, an R
# entry, Q. At each stop the window's picture equals the headless screenshot of the same
# keys, pixel for pixel, with the border colour around it.
#   window_keys_test.sh DOMINO_COLORS
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1

# Compared where the tool waits for a single key: while a typed line waits, the window
# shows the cursor mark, which the headless stop takes away.
headless_shot start ''
headless_shot help 'H'
headless_shot back 'H '
headless_shot entered 'H R12{Enter}{Enter}{Enter}'

start_tool --window --scale 5
await_picture "$work/start.png"
[ "$(border_colour)" = 555555 ] || fail "the border is not the gray background"
xdotool key shift+h
await_picture "$work/help.png"
[ "$(border_colour)" = 0000AA ] || fail "the help page's border is not blue"
xdotool key space
await_picture "$work/back.png"
xdotool key shift+r 1 2 Return Return Return
await_picture "$work/entered.png"
[ "$(border_colour)" = FF5555 ] || fail "the border is not the light red background"
xdotool key shift+q
expect_exit 0

# The keyboard's buffer holds 15 keys: typed while the tool is stopped, the 16th (H) is
# dropped, so the run waits at the board with the new colours, not at the help page.
headless_shot fifteen 'R1{Enter}0{Enter}2{Enter}H H H H '
start_tool --window --scale 5
await_picture "$work/start.png"
kill -STOP "$tool_pid"
xdotool key shift+r 1 Return 0 Return 2 Return shift+h space shift+h space shift+h space \
  shift+h space shift+h
kill -CONT "$tool_pid"
await_picture "$work/fifteen.png"
xdotool key shift+q
expect_exit 0
# --setting: entered before any other key, so the window starts at the board that the same
# keys typed first show.
headless_shot setting 'R12{Enter}0{Enter}2{Enter}H '
start_tool --window --scale 5 --setting 12,0,2 --keys 'H '
await_picture "$work/setting.png"
xdotool key shift+q
expect_exit 0
echo "window keys: ok"
