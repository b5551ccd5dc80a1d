// The monitor's face as large as fits, laid out as the window lays it out: 352 x 264
// units with the picture's 320 x 240 in the middle, each rounded to whole device pixels.
// The controls go beside it where that leaves the picture nearly as large as above
// them, else below it; the page scrolls where it must. Below it, where the picture takes
// at most 60% of the window's height, the picture holds at the window's top while the rest
// scrolls under it, so that it stays in view while a swatch or a key is reached. Below one
// device pixel a dot, the browser smooths the picture down.
const stage = document.getElementById('stage');
const view = document.getElementById('view');
const controlsPanel = document.getElementById('controls');
const kGapPx = 12;
// The stage is shown once the program has told the colours' names and the picker and the
// colours line hold them, so that nothing moves after it shows.
let revealed = false;
function reveal() {
  revealed = true;
  fit();
}
function fit() {
  if (!revealed) return;
  // Laid out (and so measurable) from the first fitting on, in the same task.
  stage.classList.add('fitted');
  const ratio = window.devicePixelRatio || 1;
  const available = stage.clientWidth;
  const top = stage.getBoundingClientRect().top + window.scrollY;
  // Below the heading, unless that leaves a short window little: then most of the
  // window's height, the heading scrolled away.
  const high = Math.max(120, window.innerHeight - top - 8, 0.75 * window.innerHeight);
  const besideMin = parseFloat(getComputedStyle(controlsPanel).flexBasis) || 288;
  const byHeight = high * 352 / 264;
  const below = Math.min(available, byHeight);
  const beside = Math.min(available - besideMin - kGapPx - 1, byHeight);
  const besides = beside >= 0.8 * below;
  const cssWidth = Math.max(64, besides ? beside : below);
  const width = Math.floor(cssWidth * ratio);
  const height = Math.floor(cssWidth * 264 / 352 * ratio);
  const unit = Math.min(width / 352, height / 264);
  const sized = (unitsWide, unitsHigh) => {
    const w = Math.round(unitsWide * unit);
    const h = Math.round(unitsHigh * unit);
    return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w: w, h: h};
  };
  const outer = sized(352, 264);
  const inner = sized(320, 240);
  const css = (devicePixels) => (devicePixels / ratio) + 'px';
  view.style.width = css(outer.w);
  frame.style.width = css(outer.w);
  frame.style.height = css(outer.h);
  screen.style.left = css(inner.x - outer.x);
  screen.style.top = css(inner.y - outer.y);
  screen.style.width = css(inner.w);
  screen.style.height = css(inner.h);
  picture = {w: inner.w, h: inner.h};
  const held = !besides && outer.h / ratio <= 0.6 * window.innerHeight;
  stage.classList.toggle('held', held);
  // What focus or a click scrolls to stands below the held picture, not under it.
  document.documentElement.style.scrollPaddingTop = held ? (outer.h / ratio + 5) + 'px' : '';
  if (source.width > 0 && image) paint();
}
window.addEventListener('resize', fit);
// The viewport can settle after the script has run (a browser's window opening) without
// a resize event: the first picture fits again.
window.addEventListener('load', fit);
ready.then(fit);
