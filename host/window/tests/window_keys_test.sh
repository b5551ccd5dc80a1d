#!/usr/bin/env bash
# The tool in a real window, typed at with real key events: the help page and back, an R
# entry, Q; keys typed while a key script types. At each stop the window's picture equals the headless screenshot of the same
# keys, pixel for pixel, with the border colour around it.
# The window carries the desktop entry's id as its class and the desktop's icons, the
# small ones as drawn for their size.
#   window_keys_test.sh DOMINO_COLORS WINDOW_FACTS APP_ID ICON_PREFIX
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1 window_facts=$2 app_id=$3 icon_prefix=$4

# Compared where the tool waits for a single key: while a typed line waits, the window
# shows the cursor mark, which the headless stop takes away.
headless_shot start ''
headless_shot help 'H'
headless_shot back 'H '
headless_shot entered 'H R12{Enter}{Enter}{Enter}'

start_tool --window --scale 5
await_picture "$work/start.png"
[ "$(border_colour)" = 555555 ] || fail "the border is not the gray background"
"$window_facts" "$window_id" "$work/icon-" >"$work/facts" || fail "no facts of the window"
grep -qx "class $app_id $app_id" "$work/facts" || fail "the window's class: $(cat "$work/facts")"
[ "$(grep '^icon' "$work/facts" | paste -sd ' ')" = \
  "icon 16x16 icon 22x22 icon 32x32 icon 48x48 icon 64x64" ] ||
  fail "the window's icons: $(cat "$work/facts")"
for size in 16 22 32 48 64; do
  differ=$(compare -metric AE "$work/icon-${size}x$size.ppm" "$icon_prefix$size.png" null: 2>&1) ||
    fail "the window's $size px icon is not the desktop's ($differ pixels differ)"
done
# Without a window manager full screen cannot be had: Alt+Enter says so in the title, and
# the picture stays whole at the window's size, after a second Alt+Enter too.
for press in 1 2; do
  xdotool key alt+Return
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window_id")" = "domino-colors - full screen needs a window manager" ] &&
      break
    sleep 0.2
  done
  [ "$(xdotool getwindowname "$window_id")" = "domino-colors - full screen needs a window manager" ] ||
    fail "Alt+Enter $press without a window manager: the title is $(xdotool getwindowname "$window_id")"
  await_picture "$work/start.png"
done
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

# With the standard descriptors and one more, too few for the window system's connections:
# the line says so, rather than that no display answers (the descriptors this test holds are
# closed first). The sanitizers' own runtime needs descriptors of its own: not under them.
if ! ldd "$tool" | grep -q libasan; then
  status=0
  bash -c 'for fd in $(seq 3 30); do eval "exec $fd>&-"; done; exec prlimit --nofile=4 "$@"' _ \
    "$tool" --window </dev/null >/dev/null 2>"$work/stderr" || status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -q 'cannot connect to the display: Too many open files' "$work/stderr" ||
    fail "a start without descriptors: status $status"
fi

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
# Keys typed while a key script still types wait for its end: typed during the script's
# wait, the entry's values follow its R, so the run waits at the board with the new colours
# (typed first, they would be unknown commands at the board, and R would wait at its line).
headless_shot held 'R1{Enter}0{Enter}2{Enter}'
start_tool --window --scale 5 --keys '{Wait 2000}R'
xdotool key 1 Return 0 Return 2 Return
await_picture "$work/held.png"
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
