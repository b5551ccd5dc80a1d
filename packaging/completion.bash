# bash completion for domino-colors: the host options, and file names where an option
# takes a file.

_domino_colors() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    --keys)
      # A key script is typed, not chosen.
      return
      ;;
    --keys-file)
      _filedir
      return
      ;;
    --dump)
      _filedir json
      return
      ;;
    --screenshot | --contact-sheet)
      _filedir png
      return
      ;;
    --contact-sheet-data)
      # A CSV or JSON file, or - for standard output.
      _filedir '@(csv|json)'
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --launch-mode)
      mapfile -t COMPREPLY < <(compgen -W '0 1 2 3 4 5 6 7' -- "$cur")
      return
      ;;
    --scale)
      mapfile -t COMPREPLY < <(compgen -W "$(echo {1..16})" -- "$cur")
      return
      ;;
    --terminal-graphics)
      mapfile -t COMPREPLY < <(compgen -W 'auto sixel kitty blocks text' -- "$cur")
      return
      ;;
    --terminal-colors)
      mapfile -t COMPREPLY < <(compgen -W 'auto truecolor 256 16' -- "$cur")
      return
      ;;
  esac
  $split && return

  # The tool takes no arguments of its own: only options.
  local options='--window --terminal --headless --keys --keys-file --launch-mode --dump
                 --screenshot --scale --fullscreen --terminal-graphics --terminal-colors
                 --contact-sheet --contact-sheet-data
                 --help --version'
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _domino_colors domino-colors
