#!/usr/bin/env bash
# The bash completion, as bash-completion runs it: the options that --help lists, the
# values of the options that take a number, and file names where an option takes a file.
#   bash_completion_test.sh DOMINO_COLORS COMPLETION_SCRIPT
set -uo pipefail
tool=$1
completion=$2
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion" || exit 1

help_options=$("$tool" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u | paste -sd '|')
[ -n "$help_options" ] || { echo "FAIL: no options in '$tool --help'" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir pictures
touch board.png 'two words.png' state.json keys.txt ranks.csv

# What completing the last of WORDS offers, sorted, one line; WORDS as bash splits the
# line (an '=' is a word of its own).
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_LINE=${COMP_LINE// = /=}
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _domino_colors domino-colors "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
    2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd '|'
}

fail=0
check() {  # EXPECTED WORDS...
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: completing '$*': got '$got', expected '$expected'" >&2
    fail=1
  fi
}

check "$help_options" domino-colors ''
check "$help_options" domino-colors --headless --
check '--launch-mode' domino-colors --la
check '--keys|--keys-file' domino-colors --keys
check '0|1|2|3|4|5|6|7' domino-colors --launch-mode ''
check '1|10|11|12|13|14|15|16' domino-colors --scale 1
check '' domino-colors --keys ''
check '-|board.png|keys.txt|pictures|ranks.csv|state.json|two words.png' domino-colors --keys-file ''
check '-|pictures|state.json' domino-colors --headless --dump ''
check '-|board.png|pictures|two words.png' domino-colors --headless --screenshot ''
check '-|board.png|pictures|two words.png' domino-colors --contact-sheet ''
check 'state.json' domino-colors --headless --dump s
check '-|pictures|ranks.csv|state.json' domino-colors --contact-sheet-data ''
check '-' domino-colors --contact-sheet-data -
check 'ranks.csv' domino-colors --contact-sheet-data r
check 'state.json' domino-colors --dump = st
check '3' domino-colors --launch-mode = 3
[ "$fail" -eq 0 ] && echo "completion: ok"
exit "$fail"
