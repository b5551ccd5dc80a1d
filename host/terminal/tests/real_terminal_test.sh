#!/usr/bin/env bash
# The terminal front-end in real terminals under Xvfb: xterm with sixel (its largest
# graphic 1000 x 1000), mlterm and kitty, each where it is installed. In each, the board
# on the screen is the headless picture as the front-end shows it (whole cells, sharp
# blocks at the 4:3 shape, the cells around it in the border's colour), and Q ends the
# run with exit status 0. One terminal a run, each a test of its own with an X server of
# its own, so that they run side by side; a terminal that is not installed is skipped
# (status 77).
#   real_terminal_test.sh DOMINO_COLORS TERMINAL_PICTURE_CHECK xterm|mlterm|kitty
set -euo pipefail
tool=$1 check=$2 terminal=$3
case $terminal in
  xterm | mlterm | kitty) ;;
  *) echo "real_terminal_test.sh: no terminal '$terminal'" >&2; exit 2 ;;
esac

source "$(dirname "$0")/../../tests/x_server.sh"
need_programs xdotool import convert

# For builds with the sanitizers: what system libraries (the sound's among them) keep to
# the end is not ours.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../../window/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
terminal_pid=
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
  rm -rf "$work"
  stop_x_server
}
trap cleanup EXIT
start_x_server 1600x1200
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" --headless --screenshot "$work/board.png" || fail "the headless run failed"
convert "$work/board.png" "ppm:$work/board.ppm"

# run_in NAME LARGEST_W LARGEST_H TOLERANCE MARGIN TERMINAL...: the tool in the terminal,
# which runs the command given after it; MARGIN pixels of the terminal's own margin beside
# its cells must show the border's colour.
run_in() {
  local name=$1 largest_w=$2 largest_h=$3 tolerance=$4 margin=$5
  shift 5
  if ! command -v "$1" >/dev/null; then
    echo "$name: not installed, skipped" >&2
    exit 77
  fi
  rm -f "$work/winsize" "$work/status"
  "$@" sh -c "'$check' --winsize '$work/winsize' && '$tool' --terminal; echo \$? >'$work/status'" \
    >"$work/$name.log" 2>&1 &
  terminal_pid=$!
  local result=
  for _ in $(seq 100); do
    sleep 0.2
    [ -s "$work/winsize" ] || continue
    import -window root "$work/shot.png" 2>/dev/null || continue
    convert "$work/shot.png" "ppm:$work/shot.ppm"
    if result=$("$check" "$work/shot.ppm" "$work/board.ppm" "$work/winsize" 555555 \
                "$largest_w" "$largest_h" "$tolerance" "$margin"); then
      break
    fi
    result="never matched: $result"
  done
  case $result in
    "never matched"*|"")
      cp "$work/shot.png" "${TMPDIR:-/tmp}/domino-terminal-$name-last-shot.png" 2>/dev/null || true
      fail "$name: $result" ;;
  esac
  echo "$name: $result"
  # Q, typed where the pointer is (Xvfb has no window manager to give the focus).
  xdotool mousemove 100 100
  for _ in $(seq 50); do
    xdotool key q
    sleep 0.2
    [ -s "$work/status" ] && break
  done
  [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
    fail "$name: the run did not end with status 0 ($(cat "$work/status" 2>/dev/null))"
  wait "$terminal_pid" || true
  terminal_pid=
}

case $terminal in
  # xterm's fixed font has cells of 6 x 13: 200 x 60 of them would hold a picture of
  # 1022 x 767, larger than xterm's largest graphic. Sixel colours are percentages: within
  # 3. xterm's inner border of 2 pixels takes the background it is given.
  xterm) run_in xterm 1000 1000 3 2 xterm -ti vt340 -geometry 200x60+0+0 -e ;;
  mlterm) run_in mlterm 0 0 3 0 mlterm -g 86x30+0+0 -e ;;
  # kitty draws with OpenGL: Mesa's software rasteriser.
  kitty) LIBGL_ALWAYS_SOFTWARE=1 run_in kitty 0 0 0 0 kitty -o remember_window_size=no \
           -o initial_window_width=92c -o initial_window_height=31c -o window_padding_width=0 ;;
esac
