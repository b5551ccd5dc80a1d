#!/usr/bin/env bash
# The step keys in a real window: Ctrl+Alt+B, P and D (with Shift, down) type the entry of
# the setting stepped at the command prompt, so that each picture equals the headless
# screenshot of the same entries typed; elsewhere nothing is typed and the title says why.
# The title names the setting's verdict on the monitor, and after a break end says how to
# close the window; the palette file at the end holds the setting then in force.
#   window_steps_test.sh DOMINO_COLORS
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1

entry() { echo "R$1{Enter}$2{Enter}$3{Enter}"; }
start=$(entry 1 0 3)
# Each step as its typed entry, from the setting before it.
steps=(
  "ctrl+alt+b:$(entry 2 0 3)"
  "ctrl+alt+shift+b:$(entry 1 0 3)"
  "ctrl+alt+shift+b:$(entry 0 0 3)"
  "ctrl+alt+shift+b:$(entry 15 0 3)"
  "ctrl+alt+b:$(entry 0 0 3)"
  "ctrl+alt+p:$(entry 0 1 3)"
  "ctrl+alt+p:$(entry 0 0 3)"
  "ctrl+alt+d:$(entry 0 0 1)"
  "ctrl+alt+shift+d:$(entry 0 0 3)"
  "ctrl+alt+shift+d:$(entry 0 0 2)"
)
typed=$start
headless_shot step0 "$typed"
i=0
for step in "${steps[@]}"; do
  i=$((i + 1))
  typed+=${step#*:}
  headless_shot "step$i" "$typed"
done

# await_title PATTERN: waits up to 10 s for a title that the shell pattern matches.
await_title() {
  for _ in $(seq 50); do
    # shellcheck disable=SC2053
    [[ "$(xdotool getwindowname "$window_id")" == $1 ]] && return 0
    sleep 0.2
  done
  fail "the title is '$(xdotool getwindowname "$window_id")', not '$1'"
}

start_tool --window --scale 5 --setting 1,0,3 --palette-file "$work/window.gpl"
await_picture "$work/step0.png"
await_title 'domino-colors - 1,0,3 on RGBI: *'
i=0
for step in "${steps[@]}"; do
  i=$((i + 1))
  xdotool key "${step%%:*}"
  await_picture "$work/step$i.png"
done
await_title 'domino-colors - entered background 0, palette 0, domino colour 2'

# In a typed line a step types nothing and says why; the line goes on as typed.
headless_shot typed_on "$typed$(entry 9 1 1)"
xdotool key shift+r
xdotool key ctrl+alt+b
await_title 'domino-colors - nothing typed: not while values are typed: finish the entry first'
xdotool key 9 Return 1 Return 1 Return
await_picture "$work/typed_on.png"
# On the help page too.
headless_shot help "$typed$(entry 9 1 1)H"
xdotool key shift+h
await_picture "$work/help.png"
xdotool key ctrl+alt+d
await_title 'domino-colors - nothing typed: not on the help page: press a key to leave it first'
sleep 0.5
picture_matches "$work/help.png" || fail "the step reached the tool on the help page"

# A break end: the title says that the run has ended and how to close the window.
xdotool key space shift+r ctrl+Pause
await_title 'domino-colors - 9,1,1 on RGBI: * - the run has ended: press a key or close the window'
xdotool key ctrl+alt+b
await_title 'domino-colors - nothing typed: the run has ended'
await_title 'domino-colors - 9,1,1 on RGBI: * - the run has ended: press a key or close the window'
xdotool key space
expect_exit 0
# The palette file of the setting at the end is the headless run's of the same keys.
"$tool" --headless --keys "$typed$(entry 9 1 1)" --palette-file "$work/headless.gpl" ||
  fail "headless palette file failed"
cmp -s "$work/window.gpl" "$work/headless.gpl" ||
  fail "the window's palette file differs: $(cat "$work/window.gpl")"
echo "window steps: ok"
