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
    # A file, or - for standard input (the key script) or standard output.
    --keys-file)
      _filedir
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --dump)
      _filedir json
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --screenshot | --contact-sheet | --compare-monitors)
      _filedir png
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --palette-file)
      _filedir '@(gpl|css|json)'
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --contact-sheet-data)
      _filedir '@(csv|json)'
      [[ - == "$cur"* ]] && COMPREPLY+=(-)
      return
      ;;
    --setting)
      # Background, palette and domino colour: typed, e.g. 8,1,3.
      return
      ;;
    --monitor)
      mapfile -t COMPREPLY < <(compgen -W 'rgbi 5153 no-brown composite green amber white all' -- "$cur")
      return
      ;;
    --card)
      mapfile -t COMPREPLY < <(compgen -W 'old new' -- "$cur")
      return
      ;;
    --hue | --saturation | --contrast | --brightness)
      # A whole number of degrees or percent: typed.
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
    --sheet-layout)
      mapfile -t COMPREPLY < <(compgen -W 'wide square' -- "$cur")
      return
      ;;
  esac
  $split && return

  # The tool takes no arguments of its own: only options.
  local options='--window --terminal --headless --keys --keys-file --setting --launch-mode --dump
                 --screenshot --compare-monitors --palette-file --monitor --card --hue --saturation
                 --contrast --brightness --scale --fullscreen
                 --terminal-graphics --terminal-colors --contact-sheet --contact-sheet-data
                 --sheet-layout --help --version'
  mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
}
complete -F _domino_colors domino-colors
