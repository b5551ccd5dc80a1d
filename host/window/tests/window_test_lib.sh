# Shared by the window's tests: each runs the real tool in a real X server of its own
# (Xvfb) and drives it with real key events (xdotool, through the XTEST extension).
#   source window_test_lib.sh "$0" "$@"   (the calling script's arguments follow)

set -euo pipefail

# Picture geometry at --scale 5: the window 352 x 264 units of 5 pixels, the picture
# 320 x 240 units inside a border of 16 x 12 units. 5 x 6 screen pixels a graphics pixel.
readonly picture_crop=1600x1200+80+60

source "$(dirname "${BASH_SOURCE[0]}")/../../tests/x_server.sh"
need_programs xdotool import convert compare
shift

# For builds with the sanitizers: what system libraries keep to the end is not ours.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
tool_pid=
cleanup() {
  [ -n "$tool_pid" ] && kill -9 "$tool_pid" 2>/dev/null
  rm -rf "$work"
  stop_x_server
}
trap cleanup EXIT
start_x_server 1920x1440

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/stderr" ] && sed 's/^/  tool stderr: /' "$work/stderr" >&2
  exit 1
}

# start_tool ARGS...: runs the tool in the background (under the command in the array
# tool_runner, if any); sets tool_pid and window_id.
tool_runner=()
start_tool() {
  : >"$work/stderr"
  "${tool_runner[@]}" "$tool" "$@" 2>"$work/stderr" &
  tool_pid=$!
  window_id=$(timeout 10 xdotool search --sync --onlyvisible --name '^domino-colors( - .*)?$' | head -1) ||
    fail "no window appeared"
  xdotool windowfocus --sync "$window_id"
}

# expect_exit STATUS: the tool ends by itself within 10 s with that status.
expect_exit() {
  local status=0
  for _ in $(seq 100); do
    kill -0 "$tool_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$tool_pid" 2>/dev/null && fail "the tool did not end"
  wait "$tool_pid" || status=$?
  tool_pid=
  [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# picture_matches EXPECTED.png: the window's picture, sampled at the centre of each
# display pixel, equals the headless screenshot pixel for pixel.
picture_matches() {
  local expected=$1 size
  size=$(identify -format '%wx%h' "$expected")
  import -window "$window_id" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "$picture_crop" +repage -sample "$size!" "$work/sampled.png"
  compare -metric AE "$work/sampled.png" "$expected" null: 2>/dev/null
}

# await_picture EXPECTED.png: waits up to 10 s for the window to show it.
await_picture() {
  for _ in $(seq 50); do
    picture_matches "$1" && return 0
    sleep 0.2
  done
  local differ
  differ=$(compare -metric AE "$work/sampled.png" "$1" null: 2>&1 || true)
  cp "$work/shot.png" "${TMPDIR:-/tmp}/domino-window-last-shot.png" 2>/dev/null || true
  fail "the window never showed $(basename "$1") ($differ pixels differ)"
}

# border_colour: the colour of the window's border band, as RRGGBB.
border_colour() {
  import -window "$window_id" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop 1x1+20+20 +repage -depth 8 txt:- |
    sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}

# headless_shot NAME SCRIPT: the headless screenshot of the same key script.
headless_shot() {
  "$tool" --headless --keys "$2" --screenshot "$work/$1.png" ||
    fail "headless run of '$2' failed"
}

# Presses PrintScreen and waits for the picture it saves in $HOME/Pictures; its path is
# left in $saved.
print_screen() {
  xdotool key Print
  saved=
  for _ in $(seq 50); do
    saved=$(find "$HOME/Pictures" -name 'domino-colors-*.png' | head -1)
    [ -n "$saved" ] && grep -q 'saved the screen' "$work/stderr" && break
    sleep 0.2
  done
  [ -n "$saved" ] || fail "PrintScreen wrote no picture"
}
