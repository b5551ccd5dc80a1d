#!/usr/bin/env bash
# Every example command in the README's sh blocks runs as written, with the tool on the
# PATH as domino-colors, in a folder of its own:
# - those that write files or print (headless runs, the contact sheet and its data, pipes)
#   end with status 0, print nothing on standard error, and leave every file they name;
# - those that open the window run in an X server of the test's own, those that take a
#   terminal (also the command an ssh example runs on the other machine) in a terminal of
#   80 x 25 cells; each gets Q typed as its last key, and ends with status 0;
# - scripts/dev and the package's installation, which set up the machine, name a command
#   of scripts/dev and the package it builds.
#   readme_examples_test.sh SOURCE_DIR DOMINO_COLORS
set -uo pipefail
source_dir=$1
tool=$2
readme=$source_dir/README.md
work=$(mktemp -d)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The commands of the sh blocks, one a record ended by a NUL: a command goes on while a
# quote is open or its line ends in \ or |; comment lines are left out.
commands() {
  python3 - "$readme" <<'EOF'
import sys
block, command = False, ""
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("```"):
        block = line == "```sh"
        command = ""
        continue
    if not block or (not command and (line.lstrip().startswith("#") or not line.strip())):
        continue
    command += ("\n" if command else "") + line
    if command.count("'") % 2 == 0 and not line.rstrip().endswith(("\\", "|")):
        sys.stdout.write(command + "\0")
        command = ""
EOF
}

mkdir -p "$work/bin"
ln -s "$(realpath "$tool")" "$work/bin/domino-colors"
export PATH="$work/bin:$PATH"
unset DISPLAY WAYLAND_DISPLAY DOMINO_COLORS_TERMINAL_GRAPHICS DOMINO_COLORS_TERMINAL_COLORS
export SDL_AUDIODRIVER=dummy
# For builds with the sanitizers: what system libraries (the window's, the sound's) keep to
# the end is not ours.
export LSAN_OPTIONS="suppressions=$source_dir/host/window/tests/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The command run in a terminal of 80 x 25 cells, which answers none of its queries; its
# exit status, once the terminal has nothing more to read.
in_terminal() {
  python3 - "$@" <<'EOF'
import fcntl, os, pty, struct, sys, termios
pid, master = pty.fork()
if pid == 0:
    os.environ["TERM"] = "xterm-256color"
    os.execvp("bash", ["bash", "-c", sys.argv[1]])
fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
while True:
    try:
        if not os.read(master, 65536):
            break
    except OSError:
        break
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
EOF
}

x_server_started=false
start_x() {
  $x_server_started && return 0
  # shellcheck source=../../host/tests/x_server.sh
  source "$source_dir/host/tests/x_server.sh"
  need_programs
  start_x_server 1280x1024
  x_server_started=true
}

count=0
while IFS= read -r -d '' command; do
  count=$((count + 1))
  # The words as the shell reads them, for what the command is.
  first=$(awk '{ print $1; exit }' <<<"$command")
  case "$first" in
    scripts/dev)
      sub=$(awk '{ print $2; exit }' <<<"$command")
      grep -qE "^  $sub\)" "$source_dir/scripts/dev" || fail "scripts/dev has no command '$sub': $command"
      continue
      ;;
    sudo)
      [[ "$command" == *"./build/package/domino-colors_"*".deb"* ]] &&
        grep -q 'build/package' "$source_dir/scripts/dev" ||
        fail "an installation of no package that scripts/dev builds: $command"
      continue
      ;;
    ssh)
      # What runs on the other machine: the words after the host, in its terminal.
      remote=$(sed -E 's/#.*//; s/^ssh +-t +[^ ]+ +//' <<<"$command")
      [[ "$command" == ssh\ -t\ * ]] || fail "an ssh example without -t: $command"
      in_terminal "$remote --keys Q" || fail "in a terminal (status $?): $remote"
      continue
      ;;
    domino-colors) ;;
    *)
      fail "an example this test cannot run: $command"
      continue
      ;;
  esac
  folder=$work/run-$count
  mkdir -p "$folder"
  if [[ "$command" == *"|"* ]] ||
     grep -qE -- '--(headless|dump|screenshot|compare-monitors|contact-sheet|contact-sheet-data|help|version)( |$)' \
       <<<"$command"; then
    (cd "$folder" && bash -e -c "$command" </dev/null >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" -eq 0 ] || fail "status $status: $command"
    [ -s "$work/err" ] && fail "standard error of: $command: $(head -3 "$work/err")"
    [[ "$command" == *"|"* ]] && ! [ -s "$work/out" ] && fail "no output: $command"
    # Every file the command names is there, and not empty.
    for file in $(grep -oE '[A-Za-z0-9_.-]+\.(png|json|csv)' <<<"$command"); do
      [ -s "$folder/$file" ] || fail "no $file after: $command"
    done
  elif [[ "$command" == *--terminal* ]]; then
    (cd "$folder" && in_terminal "${command%%#*} --keys Q") ||
      fail "in a terminal (status $?): $command"
  else
    start_x
    (cd "$folder" && bash -c "${command%%#*} --keys Q" </dev/null >/dev/null 2>"$work/err") ||
      fail "in a window (status $?): $command: $(head -3 "$work/err")"
  fi
done < <(commands)

$x_server_started && stop_x_server
rm -rf "$work"
[ "$count" -ge 10 ] || fail "only $count examples found in the README"
[ "$failures" -eq 0 ] || exit 1
echo "README examples: $count run"
