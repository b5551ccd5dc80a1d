#!/usr/bin/env bash
# PrintScreen in a real window: the screen as a 4:3 picture in the user's pictures folder,
# the same as the headless screenshot at the window's scale; the tool never sees the key,
# and a picture that cannot be written is told on stderr while the run goes on.
#   window_print_screen_test.sh DOMINO_COLORS
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1

export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME/Pictures" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$XDG_CONFIG_HOME/user-dirs.dirs"

headless_shot start ''
headless_shot help 'H'
"$tool" --headless --keys H --screenshot "$work/help-scaled.png" --scale 5 ||
  fail "headless scaled screenshot failed"

start_tool --window --scale 5
await_picture "$work/start.png"
xdotool key shift+h
await_picture "$work/help.png"

# The help page waits for any key: one that reached the tool would end it.
print_screen
[[ "$(basename "$saved")" =~ ^domino-colors-[0-9]{8}-[0-9]{6}\.png$ ]] ||
  fail "the picture's name $(basename "$saved")"
[ "$(identify -format '%wx%h' "$saved")" = 1600x1200 ] || fail "the picture is not 1600 x 1200"
differ=$(compare -metric AE "$saved" "$work/help-scaled.png" null: 2>&1) ||
  fail "the picture is not the screen ($differ pixels differ)"
grep -qF "saved the screen as '$saved'" "$work/stderr" || fail "stderr does not say where"
case "$(xdotool getwindowname "$window_id")" in
  *"saved $(basename "$saved")"*) ;;
  *) fail "the title does not say so: $(xdotool getwindowname "$window_id")" ;;
esac
sleep 0.5
picture_matches "$work/help.png" || fail "PrintScreen reached the tool"

# A folder where nothing can be written: said why, and the run goes on.
echo 'XDG_PICTURES_DIR="/proc/self"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
xdotool key Print
for _ in $(seq 50); do
  grep -q 'cannot save the screen' "$work/stderr" && break
  sleep 0.2
done
grep -q 'cannot save the screen' "$work/stderr" || fail "a failed save said nothing"
[ "$(grep -c . "$work/stderr")" -eq 2 ] || fail "stderr has more than the two lines"
sleep 0.5
picture_matches "$work/help.png" || fail "the failed save reached the tool"

xdotool key space
await_picture "$work/start.png"
# The title comes back by itself after its moment, with the verdict on the setting.
verdict='domino-colors - 8,1,3 on RGBI: readable (text 7.5 Lc 91, dominoes 7.5 Lc 91)'
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$window_id")" = "$verdict" ] && break
  sleep 0.2
done
[ "$(xdotool getwindowname "$window_id")" = "$verdict" ] ||
  fail "the title is '$(xdotool getwindowname "$window_id")', not the verdict"
xdotool key shift+q
expect_exit 0
[ "$(find "$HOME/Pictures" -type f | wc -l)" -eq 1 ] || fail "more than the one picture"
# With standard error a terminal whose output is stopped (Ctrl-S), PrintScreen still saves,
# and the window goes on answering: its title tells of the save, and Q ends the run.
rm -f "$HOME/Pictures"/domino-colors-*.png
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
tool_runner=(python3 "$(dirname "$0")/stopped_terminal.py")
start_tool --window --scale 1
xdotool key Print
for _ in $(seq 50); do
  case "$(xdotool getwindowname "$window_id")" in
    *"saved domino-colors-"*) break ;;
  esac
  sleep 0.2
done
case "$(xdotool getwindowname "$window_id")" in
  *"saved domino-colors-"*) ;;
  *) fail "the window stopped answering at PrintScreen with its terminal stopped" ;;
esac
[ "$(find "$HOME/Pictures" -name 'domino-colors-*.png' | wc -l)" -eq 1 ] || fail "no picture saved"
xdotool key shift+q
expect_exit 0
tool_runner=()
echo "window print screen: ok"
