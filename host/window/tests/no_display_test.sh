#!/usr/bin/env bash
# Without a display the window cannot open: one clear line and exit status 2, also for
# the front-end chosen by what is there.
#   no_display_test.sh DOMINO_COLORS
set -uo pipefail
tool=$1
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
err=$(mktemp)
trap 'rm -f "$err"' EXIT

expect_one_line() {  # STATUS PATTERN ARGS...
  local expected=$1 pattern=$2 status=0
  shift 2
  "$@" </dev/null >/dev/null 2>"$err" || status=$?
  # One line that matches, and no Esc that a terminal would take as a command.
  if [ "$status" -ne "$expected" ] || [ "$(wc -l <"$err")" -ne 1 ] || ! grep -q -e "$pattern" "$err" ||
     grep -q $'\e' "$err"; then
    echo "FAIL: '${*:2}' gave status $status and:" >&2
    cat "$err" >&2
    exit 1
  fi
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
expect_one_line 2 'cannot open a window' "${no_display[@]}" "$tool" --window
expect_one_line 2 '--headless' "${no_display[@]}" "$tool"
# A display named but not there.
expect_one_line 2 'cannot open a window' env -u WAYLAND_DISPLAY DISPLAY=:4321 "$tool" --window
# Its name is quoted, its control bytes escaped.
expect_one_line 2 "DISPLAY='nowhere\\\\e\\[31m:7'" \
  env -u WAYLAND_DISPLAY DISPLAY=$'nowhere\e[31m:7' "$tool" --window
# A driver's name that SDL's own message repeats is escaped too.
expect_one_line 2 'x\\e\[31m' env SDL_VIDEODRIVER=$'x\e[31m' "$tool" --window
echo "no display: ok"
