// What the tool shows, as the program reports it at each of its waits, mirrored on the
// page: its text for screen readers, the verdict line under the picture, the colours line,
// the picture's label, the address.

const textMirror = document.getElementById('screen-text');
const colorsLine = document.getElementById('colours');
const pickerNote = document.getElementById('picker-note');
const verdictLine = document.getElementById('verdict');
let tool = {place: 'busy', text: [], shown: null};
const kNotNow = {
  entry: 'Not now: the tool is reading a value; finish it with Enter first.',
  help: 'Not now: the help page is shown; press any key first.',
  busy: 'Not now: the tool is busy; try again in a moment.',
  ended: 'Not now: the tool has ended; run it again first.',
};
const kPickerHint = 'Types R and the three values at the tool\'s command prompt.';

function describeSetting(shown) {
  const background = shown.background, palette = shown.palette, domino = shown.domino_color;
  const {colors, bright} = paletteOf(background, palette);
  return 'background ' + colorWords(background) + '; palette ' + palette +
      (bright ? ' (bright)' : '') + ': ' + colors.map(colorWords).join(', ') +
      '; domino colour ' + domino + ': ' + colorWords(colors[domino - 1]);
}

function showColors(shown) {
  colorsLine.textContent = '';
  if (!shown) {
    colorsLine.textContent = tool.place === 'help' ? 'The help page is shown.' : 'None yet.';
    return;
  }
  const background = shown.background, palette = shown.palette, domino = shown.domino_color;
  const {colors, bright} = paletteOf(background, palette);
  const add = (label, n) => {
    colorsLine.append(label, swatch(n), colorWords(n));
  };
  add('Background ', background);
  colorsLine.append('. Palette ' + palette + (bright ? ' (bright): ' : ': '));
  colors.forEach((n, i) => {
    if (i > 0) colorsLine.append(', ');
    colorsLine.append(swatch(n), colorWords(n));
  });
  add('. Domino colour ' + domino + ': ', colors[domino - 1]);
  colorsLine.append('.');
}

function updatePicker() {
  const available = tool.place === 'prompt';
  pickerNote.textContent = available ? kPickerHint : kNotNow[tool.place];
}

// The screen's text a row an element, each changed only when its row changes, so that a
// screen reader says what changed (a typed digit: its field's row), not the whole screen.
const mirrorRows = [];
function mirror(rows) {
  while (mirrorRows.length < rows.length) {
    mirrorRows.push(textMirror.appendChild(document.createElement('div')));
  }
  mirrorRows.forEach((element, i) => {
    const text = i < rows.length && rows[i].trim() !== '' ? rows[i] : '';
    if (element.textContent !== text) element.textContent = text;
  });
}

function reported(state) {
  state.firstShown = tool.firstShown;
  state.lastShown = tool.lastShown;
  tool = state;
  mirror(state.text);
  if (state.shown) {
    canvas.setAttribute('aria-label', 'The tool\'s screen showing ' +
                        describeSetting(state.shown));
    // The address follows the setting shown once it differs from the run's first, so
    // that a plain start keeps a plain address (and a reload, a plain start).
    const first = tool.firstShown || settingText(state.shown);
    if (address.setting || settingText(state.shown) !== first) {
      address.setting = state.shown;
      writeAddress();
    }
    tool.firstShown = first;
    // The picker starts from what the board shows, and keeps a choice being made.
    if (!pendingPick &&
        (!tool.lastShown || settingText(state.shown) !== settingText(tool.lastShown))) {
      choose(state.shown);
    }
  } else {
    canvas.setAttribute('aria-label', state.place === 'help'
        ? 'The tool\'s help page' : 'The tool\'s screen');
  }
  // A polite live region: said when it changes.
  if (verdictLine.textContent !== state.verdict) verdictLine.textContent = state.verdict;
  showColors(state.shown || (state.place === 'help' ? null : tool.lastShown));
  if (state.shown) tool.lastShown = state.shown;
  updatePicker();
  applyPendingPick();
}
