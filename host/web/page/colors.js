// The tool's colours, as the program tells them once it runs: their names, the adapter's
// RGB (RRGGBB) for the picker, and a palette's colours with a background.
let colorNames = [];
let adapterHex = [];
function loadColors() {
  for (let n = 0; n < 16; ++n) {
    colorNames[n] = UTF8ToString(_domino_web_color_name(n));
    adapterHex[n] = _domino_web_color_rgb(n).toString(16).padStart(6, '0').toUpperCase();
  }
  shownHex = adapterHex;
}
// {colors: the three colour numbers, bright: whether that is the bright set}.
function paletteOf(background, palette) {
  const packed = _domino_web_palette(background, palette);
  return {colors: [packed & 15, packed >> 4 & 15, packed >> 8 & 15], bright: (packed & 4096) !== 0};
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
