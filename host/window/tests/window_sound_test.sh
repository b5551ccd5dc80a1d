#!/usr/bin/env bash
# The sound as SDL's disk driver writes it: a beep is 800 Hz for 128 units, the refusal
# sound 1000 Hz then 500 Hz for 32 units each without a gap, and a beep straight into it
# one sound with it. Without any audio device the
# tool is silent and keeps the same timing.
#   window_sound_test.sh DOMINO_COLORS SOUND_CHECK
source "$(dirname "$0")/window_test_lib.sh" "$0" "$@"
tool=$1
sound_check=$2

# x is no command: a beep. Up in a typed line: the refusal sound.
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" \
  "$tool" --window --scale 1 --keys 'x{Wait 400}R{Up}{Wait 300}{Enter}{Enter}{Enter}Q' \
  2>"$work/stderr" || fail "the run failed"
"$sound_check" "$work/sound.raw" 800:128 1000:32+500:32 || fail "the sound is wrong"

# A beep straight into the refusal sound: one wave of three tones, with SDL's disk driver
# taking the sound a few per cent faster than real time (10 ms a buffer of 10.7 ms, its
# default) and slower (11, 13).
for pace in 10 11 13; do
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/joined-$pace.raw" SDL_DISKAUDIODELAY=$pace \
    "$tool" --window --scale 1 --keys 'xR{Up}{Wait 500}{Enter}{Enter}{Enter}Q' \
    2>"$work/stderr" || fail "the run at pace $pace failed"
  "$sound_check" "$work/joined-$pace.raw" 800:128+1000:32+500:32 ||
    fail "the beep into the refusal sound is wrong at pace $pace"
done

# Four beeps in a row: each waits for the one before, sound or no sound.
start=$(date +%s%N)
SDL_AUDIODRIVER=none-at-all "$tool" --window --scale 1 --keys 'xxxxQ' 2>"$work/stderr" ||
  fail "the silent run failed"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed_ms" -ge 659 ] || fail "four beeps took $elapsed_ms ms, less than three beeps' time"
echo "window sound: ok"
