# Shared by the tests that run real X clients (the window, real terminals): an X server of
# the test's own, never the desktop the tests were started from.
#   source x_server.sh
#   need_programs xdotool import ...   (skips the test where one is missing, fails in CI)
#   start_x_server WIDTHxHEIGHT [OPTION...]
#                                      (Xvfb's further options; exports DISPLAY and
#                                       XAUTHORITY; the server ends with the shell; what
#                                       it prints is in $x_server_dir/log)
# Xvfb picks a free display number itself and says which (-displayfd), once it accepts
# connections: tests running side by side never take the same display, and none waits a
# fixed time for its server.

need_programs() {
  local missing=() program
  for program in Xvfb xauth mcookie "$@"; do
    command -v "$program" >/dev/null || missing+=("$program")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "not installed: ${missing[*]} (scripts/dev installs them)" >&2
  # CI must run these; elsewhere they are skipped.
  [ "${CI:-}" = true ] && exit 1
  exit 77
}

x_server_pid=
x_server_dir=
stop_x_server() {
  [ -n "$x_server_pid" ] && kill "$x_server_pid" 2>/dev/null && wait "$x_server_pid" 2>/dev/null
  x_server_pid=
  [ -n "$x_server_dir" ] && rm -rf "$x_server_dir"
  x_server_dir=
}

start_x_server() {
  x_server_dir=$(mktemp -d)
  local cookie display
  cookie=$(mcookie)
  # The server takes every cookie of its file; the clients find theirs by display number,
  # known only once the server has started.
  : >"$x_server_dir/auth"
  xauth -q -f "$x_server_dir/auth" add :0 . "$cookie"
  mkfifo "$x_server_dir/display"
  Xvfb -displayfd 3 -auth "$x_server_dir/auth" -screen 0 "$1x24" -nolisten tcp "${@:2}" \
    3>"$x_server_dir/display" >"$x_server_dir/log" 2>&1 &
  x_server_pid=$!
  if ! read -r -t 30 display <"$x_server_dir/display" || [ -z "$display" ]; then
    echo "FAIL: Xvfb did not start" >&2
    sed 's/^/  Xvfb: /' "$x_server_dir/log" >&2
    exit 1
  fi
  xauth -q -f "$x_server_dir/auth" add ":$display" . "$cookie"
  export DISPLAY=":$display" XAUTHORITY="$x_server_dir/auth"
}
