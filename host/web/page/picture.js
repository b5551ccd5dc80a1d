// The picture and the display's own cursor, as the program shows them.

const frame = document.getElementById('frame');
const canvas = document.getElementById('picture');
const cursor = document.getElementById('cursor');
const context = canvas.getContext('2d', {alpha: false});
let lastFrameMs = 0;  // when the last picture was put into the canvas

function cssColor(rgb) {
  return '#' + rgb.toString(16).padStart(6, '0');
}

// The picture: `source` holds the display's pixels one to one, and the page's canvas
// shows them as the window does: enlarged by a whole factor to at least its size in
// device pixels (every pixel a solid block), and brought down to that size by the
// browser's linear step, so that at most one device pixel blends two neighbours, and none
// where the size is a whole multiple. The text cursor is an element over it that CSS
// makes blink, so that a shown cursor costs no timer.
const source = document.createElement('canvas');
const sourceContext = source.getContext('2d', {alpha: false});
const screen = document.getElementById('screen');
let image = null;
let picture = {w: 320, h: 240};  // the picture's size in device pixels

function paint() {
  const w = source.width * Math.max(1, Math.ceil(picture.w / source.width));
  const h = source.height * Math.max(1, Math.ceil(picture.h / source.height));
  if (canvas.width !== w || canvas.height !== h) {
    canvas.width = w;
    canvas.height = h;
  }
  context.imageSmoothingEnabled = false;
  context.drawImage(source, 0, 0, w, h);
  canvas.style.imageRendering = w === picture.w && h === picture.h ? 'pixelated' : 'auto';
}

function show(rgba, width, height, borderRgb, cursorPlace) {
  if (source.width !== width || source.height !== height) {
    source.width = width;
    source.height = height;
    image = null;
  }
  if (!image) image = sourceContext.createImageData(width, height);
  image.data.set(rgba);
  sourceContext.putImageData(image, 0, 0);
  paint();
  frame.style.backgroundColor = cssColor(borderRgb);
  if (cursorPlace) {
    // The text's own columns: a composite monitor's picture is one pixel a dot.
    // The scan lines of the cell that it lights, line n as bit n: one run of them, or
    // two where the shape wraps round the cell, the lines between them left clear.
    const columns = cursorPlace.columns;
    const color = cssColor(cursorPlace.rgb);
    const lit = (line) => (cursorPlace.lines >> line & 1) !== 0;
    let first = 0, last = 7;
    while (!lit(first)) ++first;
    while (!lit(last)) --last;
    const high = last - first + 1;
    const stops = [];
    for (let line = first; line <= last; ++line) {
      stops.push((lit(line) ? color : 'transparent') + ' ' + 100 * (line - first) / high +
                 '% ' + 100 * (line - first + 1) / high + '%');
    }
    cursor.style.left = (100 * cursorPlace.column / columns) + '%';
    cursor.style.width = (100 / columns) + '%';
    cursor.style.top = (100 * (cursorPlace.row * 8 + first) / 200) + '%';
    cursor.style.height = (100 * high / 200) + '%';
    cursor.style.background = stops.some((stop) => stop.startsWith('transparent'))
        ? 'linear-gradient(' + stops.join(', ') + ')' : color;
    cursor.hidden = false;
  } else {
    cursor.hidden = true;
  }
  lastFrameMs = performance.now();
  resolveReady();
}
