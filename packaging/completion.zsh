#compdef domino-colors
# zsh completion for domino-colors: the host options, and file names where an option
# takes a file.

local frontends='(--window --terminal --headless)'
# The terminal's rendering options belong to the terminal alone.
local not_terminal='(--window --terminal --headless --terminal-graphics --terminal-colors)'
_arguments -s \
  "$not_terminal--window[show the PC's screen in a window, with sound]" \
  "$frontends--terminal[show it in this terminal]" \
  "$not_terminal--headless[no display, no sound, a virtual clock]" \
  '(--keys-file)--keys=[type these keys first]:key script: ' \
  '(--keys)--keys-file=[type the keys of a script file first]:key-script file (- for standard input):{_files; compadd -- -}' \
  '--setting=[start with this background, palette and domino colour entered]:setting (background 0-15,palette 0-1,domino colour 1-3): ' \
  '--launch-mode=[for tests: the video mode when the tool starts]:video mode:(0 1 2 3 4 5 6 7)' \
  '--dump=[headless: write the machine state at the end]:JSON file (- for standard output):{_files -g "*.json(-.)"; compadd -- -}' \
  '--screenshot=[headless: write the picture at the end]:PNG file (- for standard output):{_files -g "*.png(-.)"; compadd -- -}' \
  '--compare-monitors=[headless: the picture at the end on every monitor]:PNG file (- for standard output):{_files -g "*.png(-.)"; compadd -- -}' \
  '--palette-file=[write the setting'"'"'s four colours at the end]:palette file (- for standard output):{_files -g "*.(gpl|css|json)(-.)"; compadd -- -}' \
  '--monitor=[the display that shows the picture]:monitor:(rgbi 5153 no-brown composite green amber white all)' \
  '--card=[the card revision of the composite output]:card:(old new)' \
  '--hue=[composite: the tint knob]:degrees (-180 to 180): ' \
  '--saturation=[composite: the colour knob]:percent (0 to 200): ' \
  '--contrast=[the contrast knob]:percent (0 to 200): ' \
  '--brightness=[the brightness knob]:percent (-100 to 100): ' \
  '--scale=[the size of the window, a scaled screenshot or the sheet tiles]:multiple of 320 x 240:({1..16})' \
  '--fullscreen[window: start full screen]' \
  '--terminal-graphics=[terminal: how to draw the picture]:rendering:(auto sixel kitty blocks text)' \
  '--terminal-colors=[terminal: the colours to use]:colours:(auto truecolor 256 16)' \
  '--contact-sheet=[the 96 settings side by side, each graded]:PNG file (- for standard output):{_files -g "*.png(-.)"; compadd -- -}' \
  '--contact-sheet-data=[the 96 settings graded and ranked]:data file (- for standard output):{_files -g "*.(csv|json)(-.)"; compadd -- -}' \
  '--sheet-layout=[the sheet: 16 backgrounds across, or two bands of eight]:layout:(wide square)' \
  '(- *)'{-h,--help}'[show the help and exit]' \
  '(- *)--version[show the version and exit]'
