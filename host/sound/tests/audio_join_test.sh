#!/usr/bin/env bash
# Tones that follow each other stay one wave when the audio side hears of each one late:
# the refusal sound, and a beep straight into it, played through the speaker's player as
# the window and the terminal use it into SDL's disk driver, with up to 50 ms of random
# delay before each request, the driver taking its buffers at several paces around real
# time. Every run must give one sound per sequence, each tone at its pitch for exactly its
# length, with no gap and no jump in phase, starting and ending with a fade.
#   audio_join_test.sh AUDIO_JOIN_RUN SOUND_CHECK
set -euo pipefail
run=$1
sound_check=$2
export LSAN_OPTIONS="suppressions=$(dirname "$0")/../../window/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
seed=0
# The disk driver sleeps this many milliseconds a buffer of 512 samples (10.7 ms of
# sound): its own default, 10, takes the sound a few per cent faster than real time, 11
# and 13 slower.
for side in window terminal; do
  for pace in default 11 13; do
    for sequence in refusal beep-refusal; do
      for _ in 1 2; do
        seed=$((seed + 1))
        file=$work/$side-$sequence-$pace-$seed.raw
        pace_setting=()
        [ "$pace" != default ] && pace_setting=(SDL_DISKAUDIODELAY="$pace")
        env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$file" "${pace_setting[@]}" \
          "$run" "$side" "$sequence" 50 "$seed"
        expected=(1000:32+500:32)
        [ "$sequence" = beep-refusal ] && expected=(800:128+1000:32+500:32)
        if ! "$sound_check" "$file" "${expected[@]}" >"$work/check"; then
          echo "FAIL: $side, $sequence, pace $pace, seed $seed:" >&2
          cat "$work/check" >&2
          failures=$((failures + 1))
        fi
      done
    done
  done
done
[ "$failures" -eq 0 ] || { echo "FAIL: $failures of $seed runs" >&2; exit 1; }
echo "audio joins: ok ($seed runs)"
