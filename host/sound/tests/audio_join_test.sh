#!/usr/bin/env bash
# The speaker's player through SDL's real audio, in real time: the device found first on a
# thread of its own, as the terminal does, then a beep and the refusal sound straight after
# it, played into SDL's disk driver, must be one sound, each tone at its pitch for exactly
# its length, with no gap and no jump in phase, starting and ending with a fade. (The
# joins under late requests and at other paces of the device are sound_tests' AudioJoins,
# on a clock of the test's own.)
#   audio_join_test.sh AUDIO_JOIN_RUN SOUND_CHECK
set -euo pipefail
run=$1
sound_check=$2
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../../window/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" "$run" terminal beep-refusal 0 1
if ! "$sound_check" "$work/sound.raw" 800:128+1000:32+500:32 >"$work/check"; then
  echo "FAIL: the beep and the refusal sound through SDL's disk driver:" >&2
  cat "$work/check" >&2
  exit 1
fi
echo "audio joins through SDL: ok"
