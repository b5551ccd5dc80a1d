#!/usr/bin/env bash
# The window's start on an X server that has no other client: from the tool's first
# connection until SDL has made its own, the server always has a client of the tool's, so
# it never resets in between (as a server does when its last client leaves; SDL's
# connection would wait for that to end). The server notes each connection in its audit
# trail: one that it refused or took, and each that ended; a connection that never sent
# its opening request shows only by its end.
#   window_start_test.sh DOMINO_COLORS
set -euo pipefail
tool=$1
source "$(dirname "$0")/../../tests/x_server.sh"
need_programs
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
trap stop_x_server EXIT
start_x_server 640x480 -audit 4

fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  Xvfb: /' "$x_server_dir/log" >&2
  exit 1
}

status=0
"$tool" --window --scale 1 --keys Q </dev/null >/dev/null 2>"$x_server_dir/stderr" || status=$?
[ "$status" -eq 0 ] || { cat "$x_server_dir/stderr" >&2; fail "the tool ended with status $status"; }

# The server notes the ends of the tool's connections as it takes them: until no
# connection that it noted is open.
audit() { grep -E '^AUDIT: .*: client [0-9]+ (connected|rejected|disconnected)' "$x_server_dir/log" || true; }
events='{ match($0, /client [0-9]+ [a-z]+/); split(substr($0, RSTART, RLENGTH), word, " ") }'
for _ in $(seq 200); do
  audit | awk "$events"'
    word[3] == "disconnected" { if (word[2] in noted) { delete noted[word[2]]; open-- } next }
    { noted[word[2]] = 1; open++; seen++ }
    END { exit !(seen > 0 && open == 0) }' && break
  sleep 0.05
done

# Each connection that ends without having been noted was open from the first line on.
audit | awk "$events"'
  { client[NR] = word[2]; event[NR] = word[3] }
  event[NR] == "connected" { last_connected = NR }
  event[NR] != "disconnected" { noted[word[2]] = 1 }
  event[NR] == "disconnected" { if (word[2] in noted) delete noted[word[2]]; else silent++ }
  END {
    if (last_connected == 0) { print "no connection of SDL'"'"'s noted"; exit 1 }
    open = silent
    for (i = 1; i <= last_connected; i++) {
      if (event[i] != "disconnected") { again[client[i]] = 1; open++ }
      else if (client[i] in again) { delete again[client[i]]; open-- }
      else open--
      if (open == 0) { print "the server had no client after its line " i; exit 1 }
    }
  }' >"$x_server_dir/verdict" || fail "$(cat "$x_server_dir/verdict")"
echo "window start: ok"
