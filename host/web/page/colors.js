// The tool's colours, as the program tells them once it runs: their names, the adapter's
// RGB (RRGGBB) for the picker, and a palette's colours with a background.
let colorNames = [];
let adapterHex = [];
function loadColors() {
  const colors = JSON.parse(UTF8ToString(_domino_web_colors()));
  colorNames = colors.names;
  adapterHex = colors.rgb;
  shownHex = adapterHex;
}
// {colors: the three colour numbers, bright: whether that is the bright set}.
function paletteOf(background, palette) {
  return JSON.parse(UTF8ToString(_domino_web_palette(background, palette)));
}
// The colours as the chosen monitor shows them for solid areas (RRGGBB), for the words
// and swatches of the colours shown; the picker keeps the adapter's.
let shownHex = [];
function colorWords(n) {
  return n + ' ' + colorNames[n] + ' #' + shownHex[n];
}
function swatch(n, hex = shownHex[n]) {
  const box = document.createElement('span');
  box.className = 'swatch';
  box.style.backgroundColor = '#' + hex;
  box.setAttribute('aria-hidden', 'true');
  return box;
}
