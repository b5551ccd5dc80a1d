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
# Wayland without XDG_RUNTIME_DIR, where its socket would be: one line of our own, none of
# the Wayland library's.
expect_one_line 2 'XDG_RUNTIME_DIR' env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 \
  SDL_VIDEODRIVER=wayland "$tool" --window
expect_one_line 2 'XDG_RUNTIME_DIR' env -u DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER \
  WAYLAND_DISPLAY=wayland-0 "$tool" --window

# An X server that takes connections and never answers: the window gives up after a few
# seconds, and with no front-end named the run goes on to the terminal (here there is none,
# which it says). Its socket is made here, on a display number nobody uses.
number=
for candidate in $(seq 4400 4420); do
  [ -e "/tmp/.X11-unix/X$candidate" ] || { number=$candidate; break; }
done
[ -n "$number" ] || { echo "FAIL: no free display number" >&2; exit 1; }
mkdir -p /tmp/.X11-unix
ready=$(mktemp -u)
mkfifo "$ready"
# It stops by itself after a minute, should this test be killed.
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1])
s.listen(16)
print("ready", flush=True)
time.sleep(60)' "/tmp/.X11-unix/X$number" >"$ready" &
silent_server=$!
trap 'kill "$silent_server" 2>/dev/null; rm -f "$err" "$ready" "/tmp/.X11-unix/X$number"' EXIT
read -r -t 20 _ <"$ready" || { echo "FAIL: the silent server did not start" >&2; exit 1; }
silent=(timeout 30 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "DISPLAY=:$number")
expect_one_line 2 'did not answer within 5 seconds' "${silent[@]}" "$tool" --window
expect_one_line 2 'no display and no terminal' "${silent[@]}" "$tool"
echo "no display: ok"
