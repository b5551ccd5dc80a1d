#!/usr/bin/env bash
# The monitors in a real window: Ctrl+Alt+M steps through them and Ctrl+Alt+C through the
# cards, the title names the monitor for a moment, the window shows the picture as the
# headless screenshot on that monitor shows it at the window's scale, and PrintScreen saves
# what is shown; the tool never sees the keys.
#   window_monitor_test.sh DOMINO_COLORS
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/Pictures" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$XDG_CONFIG_HOME/user-dirs.dirs"

board='R1{Enter}0{Enter}3{Enter}'
for monitor in 'white --card new' 'amber --card new' 'composite --card new' 'composite --card old' \
  'composite --card old --hue 30' 'composite --card old --hue 30 --saturation 0' \
  'amber --card new --brightness -10'; do
  name=${monitor// /}
  # shellcheck disable=SC2086
  "$tool" --headless --keys "$board" --monitor $monitor --screenshot "$work/$name.png" \
    --scale 5 || fail "headless screenshot on $monitor failed"
done
headless_shot board "$board"

# The window's picture, cropped from the window, equals the scaled screenshot.
window_shows() {
  import -window "$window_id" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "$picture_crop" +repage "$work/picture.png"
  compare -metric AE "$work/picture.png" "$1" null: 2>/dev/null
}
await_title() {
  for _ in $(seq 50); do
    [ "$(xdotool getwindowname "$window_id")" = "$1" ] && return 0
    sleep 0.2
  done
  fail "the title is '$(xdotool getwindowname "$window_id")', not '$1'"
}

start_tool --window --scale 5 --monitor white --card new --keys "$board"
await_picture_on() {
  for _ in $(seq 50); do
    window_shows "$1" && return 0
    sleep 0.2
  done
  fail "the window never showed $(basename "$1")"
}

# The window starts on the monitor of --monitor, its title the verdict on the setting there.
await_picture_on "$work/white--cardnew.png"
await_title 'domino-colors - 1,0,3 on white, new card: poor (text 2.6 Lc 12, dominoes 2.6 Lc 14); lines lost: text 30%, dominoes 15%'
# white -> rgbi -> 5153 -> no-brown -> composite
xdotool key ctrl+alt+m
await_title 'domino-colors - monitor: RGBI'
await_picture "$work/board.png"
xdotool key ctrl+alt+m ctrl+alt+m ctrl+alt+m
await_title 'domino-colors - monitor: composite, new card'
await_picture_on "$work/composite--cardnew.png"
xdotool key ctrl+alt+c
await_title 'domino-colors - monitor: composite, old card'
await_picture_on "$work/composite--cardold.png"

print_screen
differ=$(compare -metric AE "$saved" "$work/composite--cardold.png" null: 2>&1) ||
  fail "the saved picture is not the screen on the monitor ($differ pixels differ)"

# Round to amber on the new card: composite -> green -> amber.
xdotool key ctrl+alt+c ctrl+alt+m ctrl+alt+m
await_title 'domino-colors - monitor: amber, new card'
await_picture_on "$work/amber--cardnew.png"
# The title comes back by itself after its moment, with the verdict on this monitor.
await_title 'domino-colors - 1,0,3 on amber, new card: poor (text 2.0 Lc 0, dominoes 2.0 Lc 8); lines lost: text 30%, dominoes 35%'

# The knobs: Ctrl+Alt+K chooses among those the monitor has (amber: contrast, brightness),
# Ctrl+Alt+minus and Ctrl+Alt+equals turn the one chosen, 5 a press, and the picture follows.
xdotool key ctrl+alt+k
await_title 'domino-colors - contrast: 100 percent'
xdotool key ctrl+alt+k
await_title 'domino-colors - brightness: 0 percent'
xdotool key ctrl+alt+minus ctrl+alt+minus
await_title 'domino-colors - brightness: -10 percent'
await_picture_on "$work/amber--cardnew--brightness-10.png"
# Back to the composite monitor on the old card (amber -> white -> rgbi -> 5153 -> no-brown
# -> composite), which has the hue, the brightness turned back up to 0 first; from the
# brightness the next knob is the hue.
xdotool key ctrl+alt+equal ctrl+alt+equal ctrl+alt+c \
  ctrl+alt+m ctrl+alt+m ctrl+alt+m ctrl+alt+m ctrl+alt+m
await_title 'domino-colors - monitor: composite, old card'
await_picture_on "$work/composite--cardold.png"
xdotool key ctrl+alt+k
await_title 'domino-colors - hue: 0 degrees'
for _ in 1 2 3 4 5 6; do xdotool key ctrl+alt+equal; done
await_title 'domino-colors - hue: 30 degrees'
await_picture_on "$work/composite--cardold--hue30.png"
xdotool key ctrl+alt+k
await_title 'domino-colors - saturation: 100 percent'
for _ in $(seq 25); do xdotool key ctrl+alt+minus; done
await_title 'domino-colors - saturation: 0 percent'
await_picture_on "$work/composite--cardold--hue30--saturation0.png"

# An entry: the title follows the setting the tool holds, on the monitor as turned.
xdotool key shift+r 8 Return 1 Return 3 Return
await_title 'domino-colors - 8,1,3 on composite, old card (hue 30, saturation 0): readable (text 9.3 Lc 67, dominoes 9.3 Lc 61)'

# None of the keys reached the tool: Q still quits at the same prompt.
xdotool key shift+q
expect_exit 0
echo "window monitors: ok"
