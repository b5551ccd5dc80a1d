#!/usr/bin/env bash
# Tones that follow each other stay one wave when the audio side hears of each one late:
# the refusal sound, and a beep straight into it, played through the window's speaker
# audio into SDL's disk driver with up to 50 ms of random delay before each request, the
# driver taking its buffers at several paces around real time. Every run must give one
# sound per sequence, each tone at its pitch for exactly its length, with no gap and no
# jump in phase.
#   audio_join_test.sh AUDIO_JOIN_RUN SOUND_CHECK
set -euo pipefail
run=$1
sound_check=$2
export LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
seed=0
# The disk driver sleeps this many milliseconds a buffer of 512 samples (10.7 ms of
# sound): 9 takes the sound faster than real time, 13 slower; none is its own default.
for pace in default 9 10 11 13; do
  for sequence in refusal beep-refusal; do
    for _ in 1 2; do
      seed=$((seed + 1))
      file=$work/$sequence-$pace-$seed.raw
      if [ "$pace" = default ]; then
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$file "$run" "$sequence" 50 "$seed"
      else
        SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$file SDL_DISKAUDIODELAY=$pace \
          "$run" "$sequence" 50 "$seed"
      fi
      expected=(1000:32+500:32)
      [ "$sequence" = beep-refusal ] && expected=(800:128+1000:32+500:32)
      if ! "$sound_check" "$file" "${expected[@]}" >"$work/check"; then
        echo "FAIL: $sequence, pace $pace, seed $seed:" >&2
        cat "$work/check" >&2
        failures=$((failures + 1))
      fi
    done
  done
done
[ "$failures" -eq 0 ] || { echo "FAIL: $failures of $seed runs" >&2; exit 1; }
echo "audio joins: ok ($seed runs)"
