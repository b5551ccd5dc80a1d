#!/usr/bin/env zsh
# The zsh completion in an interactive zsh on a pseudo-terminal, as a user meets it: a line
# is typed, then Tab, and the line as completion leaves it is read back.
#   zsh_completion_test.zsh COMPLETION_SCRIPT
emulate -L zsh
setopt err_return no_unset
zmodload zsh/zpty

work=$(mktemp -d)
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
mkdir $work/functions $work/files
cp $1 $work/functions/_domino-colors
cd $work/files
touch state.json s.png ranks.csv r.png keys.txt

# Ctrl-] writes the line into a pipe and empties it, so each case starts afresh; the test
# reads each line from the pipe as soon as it is written. Ctrl-] begins no longer binding
# (Ctrl-X does), so zle takes it at once instead of waiting for a second key. The pipe is
# held open for reading and writing here, so that neither side waits for the other.
mkfifo $work/line
exec {lines}<>$work/line
zpty shell zsh -f -i
zpty -w shell "fpath=($work/functions \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "save-line() { print -r -- \"\$BUFFER\" >$work/line; BUFFER=; }"
zpty -w shell "zle -N save-line; bindkey '^]' save-line"

completed() {  # LINE: the line after Tab
  local line
  zpty -w -n shell "$1"$'\t\C-]'
  IFS= read -r -t 30 -u $lines line && print -r -- "$line"
}

typeset -A cases=(
  'domino-colors --la'                    'domino-colors --launch-mode='
  'domino-colors --headless --dump s'     'domino-colors --headless --dump state.json '
  'domino-colors --headless --screenshot s' 'domino-colors --headless --screenshot s.png '
  'domino-colors --contact-sheet s'       'domino-colors --contact-sheet s.png '
  'domino-colors --headless --screenshot -' 'domino-colors --headless --screenshot - '
  'domino-colors --contact-sheet-data r'  'domino-colors --contact-sheet-data ranks.csv '
  'domino-colors --contact-sheet-data=r'  'domino-colors --contact-sheet-data=ranks.csv '
  'domino-colors --keys-file k'           'domino-colors --keys-file keys.txt '
  'domino-colors --launch-mode 7'         'domino-colors --launch-mode 7 '
  'domino-colors --fulls'                 'domino-colors --fullscreen '
  'domino-colors --window --term'         'domino-colors --window --term'
  'domino-colors --version --win'         'domino-colors --version --win'
)
integer failed=0
local line got
for line in ${(k)cases}; do
  got=$(completed $line) || got='(no answer)'
  if [[ $got != $cases[$line] ]]; then
    print -ru2 -- "FAIL: completing '$line': got '$got', expected '$cases[$line]'"
    failed=1
  fi
done
(( failed == 0 )) && print "zsh completion: ok"
exit $failed
