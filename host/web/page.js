// The web page of domino-colors: the canvas, the keyboard, the sound, and the testing
// hook window.dominoColors. Runs before the program starts, in the module's own scope.
(function() {
  'use strict';

  const kAmplitude = 0.25;  // of full scale, as in the window
  const kFadeS = 0.002;     // fades at a sound's start and end, so that it does not click
  const kLeadS = 0.03;      // the sound runs this far behind the clock, so tones join
  const kLingerMs = 1000;   // the audio is closed after this long of silence

  const frame = document.getElementById('frame');
  const canvas = document.getElementById('picture');
  const cursor = document.getElementById('cursor');
  const context = canvas.getContext('2d', {alpha: false});

  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });
  let ended = null;
  let lastFrameMs = 0;

  // The program's wait.
  let wakeUp = null;
  let wakeTimer = null;
  function wake() {
    if (wakeTimer !== null) clearTimeout(wakeTimer);
    wakeTimer = null;
    const resume = wakeUp;
    wakeUp = null;
    if (resume) resume();
  }

  function cssColor(rgb) {
    return '#' + rgb.toString(16).padStart(6, '0');
  }

  // Sound: one square wave whose pitch and loudness follow the tones; silent until the
  // first key or click, as browsers allow sound only after one, and the tones keep their
  // timing meanwhile (the machine's clock times them, not the sound). Machine time (ms)
  // maps to the audio clock by an offset set where each sound begins. The audio is
  // closed after a second of silence: even a suspended context costs the browser CPU.
  const sound = {
    allowed: false, context: null, oscillator: null, gain: null, offsetS: 0,
    endMs: -1, endS: 0, closeTimer: null,
  };

  function allowAudio() {
    sound.allowed = true;
  }

  function openAudio() {
    const AudioContext = window.AudioContext || window.webkitAudioContext;
    if (!AudioContext) return false;
    sound.context = new AudioContext();
    sound.oscillator = sound.context.createOscillator();
    sound.oscillator.type = 'square';
    sound.gain = sound.context.createGain();
    sound.gain.gain.value = 0;
    sound.oscillator.connect(sound.gain).connect(sound.context.destination);
    sound.oscillator.start();
    sound.endMs = -1;
    return true;
  }

  function lingerThenClose(afterS) {
    if (sound.closeTimer !== null) clearTimeout(sound.closeTimer);
    const ms = Math.max(0, (afterS - sound.context.currentTime) * 1000) + kLingerMs;
    sound.closeTimer = setTimeout(() => {
      sound.closeTimer = null;
      sound.context.close();
      sound.context = null;
    }, ms);
  }

  function tone(startMs, endMs, hz) {
    if (!sound.allowed || (!sound.context && !openAudio())) return;
    const g = sound.gain.gain;
    const joined = sound.endMs >= 0 && Math.abs(startMs - sound.endMs) < 1e-6;
    if (!joined) sound.offsetS = sound.context.currentTime + kLeadS - startMs / 1000;
    const start = startMs / 1000 + sound.offsetS;
    const end = endMs / 1000 + sound.offsetS;
    const fade = Math.min(kFadeS, (end - start) / 2);
    if (joined) {
      // The wave runs on from the tone before into this one: no fade, no jump in phase.
      g.cancelScheduledValues(sound.endS - fade);
    } else {
      g.cancelScheduledValues(start);
      g.setValueAtTime(0, start);
      g.linearRampToValueAtTime(kAmplitude, start + fade);
    }
    sound.oscillator.frequency.setValueAtTime(hz, start);
    g.setValueAtTime(kAmplitude, end - fade);
    g.linearRampToValueAtTime(0, end);
    sound.endMs = endMs;
    sound.endS = end;
    lingerThenClose(end);
  }

  function cut(atMs) {
    if (!sound.context || sound.endMs < 0) return;
    const at = Math.max(atMs / 1000 + sound.offsetS, sound.context.currentTime);
    const g = sound.gain.gain;
    g.cancelScheduledValues(at);
    g.setValueAtTime(kAmplitude, at);
    g.linearRampToValueAtTime(0, at + kFadeS);
    sound.endMs = -1;
    lingerThenClose(at);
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

  // The monitor's face as large as fits, laid out as the window lays it out: 352 x 264
  // units with the picture's 320 x 240 in the middle, each rounded to whole device pixels.
  // The controls go beside it where that leaves the picture nearly as large as above
  // them, else below it; the page scrolls where it must. Below one device pixel a dot,
  // the browser smooths the picture down.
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
    const cssWidth = Math.max(64, beside >= 0.8 * below ? beside : below);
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
    if (source.width > 0 && image) paint();
  }
  window.addEventListener('resize', fit);
  // The viewport can settle after the script has run (a browser's window opening) without
  // a resize event: the first picture fits again.
  window.addEventListener('load', fit);
  ready.then(fit);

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

  // Keys. The tool has them while the focus is on the page itself or on the picture; a
  // focused control keeps its own keys (Tab, arrows, Enter, Space), and Escape there or a
  // click on the picture gives them back. Only the browser's own events count, each with
  // a name no longer than a key's, which then crosses into the program on its stack.
  const kMaxKeyNameLength = 32;
  const altDown = {left: false, right: false};
  function modifiers(event) {
    let bits = 0;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey && !altGraph) bits |= 2;
    if (altGraph || (event.altKey && altDown.right)) {
      bits |= 8;
    } else if (event.altKey) {
      bits |= 4;
    }
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= 16;
    return bits;
  }

  // The whole page goes full screen, so that the frame keeps its shape and is fitted again.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen();
    }
  }

  let running = false;
  function toolHasKeys() {
    const focused = document.activeElement;
    return !focused || focused === document.body || focused === document.documentElement ||
        focused === screen;
  }
  function giveKeysToTool() {
    screen.focus({preventScroll: true});
  }

  // One key into the program; whether the tool reads it.
  function keyDown(key, code, bits, repeat) {
    if (!running || typeof key !== 'string' || typeof code !== 'string' ||
        key.length > kMaxKeyNameLength || code.length > kMaxKeyNameLength) {
      return false;
    }
    // Called straight, not through ccall, which hands back a promise while the program's
    // stack is put aside.
    const stack = stackSave();
    const read = _domino_web_key_down(allocateUTF8OnStack(key), allocateUTF8OnStack(code),
                                      bits, repeat ? 1 : 0);
    stackRestore(stack);
    wake();
    return read !== 0;
  }

  window.addEventListener('keydown', (event) => {
    if (!event.isTrusted) return;
    if (event.code === 'AltLeft') altDown.left = true;
    if (event.code === 'AltRight') altDown.right = true;
    if (event.isComposing || !running) return;
    if (!toolHasKeys()) {
      if (event.key === 'Escape') {
        event.preventDefault();
        giveKeysToTool();
      }
      return;
    }
    // Tab leaves the tool for the page's controls.
    if (event.key === 'Tab') return;
    allowAudio();
    if (event.key === 'Enter' && event.altKey && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (keyDown(event.key, event.code, modifiers(event), event.repeat)) event.preventDefault();
  }, true);
  window.addEventListener('keyup', (event) => {
    if (event.code === 'AltLeft') altDown.left = false;
    if (event.code === 'AltRight') altDown.right = false;
  }, true);
  screen.addEventListener('mousedown', () => giveKeysToTool());

  // The on-screen keys type through the same PC keyboard as real ones. A press by mouse
  // or touch leaves the focus where it was, so that a real keyboard goes on typing there.
  const keysPanel = document.getElementById('keys');
  const keysToggle = document.getElementById('keys-toggle');
  function showKeys(shown) {
    keysPanel.hidden = !shown;
    keysToggle.setAttribute('aria-expanded', String(shown));
    keysToggle.textContent = shown ? 'Hide keys' : 'Show keys';
    fit();
  }
  keysToggle.addEventListener('click', () => showKeys(keysPanel.hidden));
  const touchScreen = (navigator.maxTouchPoints || 0) > 0 ||
      (window.matchMedia && window.matchMedia('(pointer: coarse)').matches);
  if (touchScreen) showKeys(true);
  for (const button of keysPanel.querySelectorAll('button')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (!event.isTrusted || !running) return;
      allowAudio();
      if (button.id === 'break') {
        _domino_web_break();
        wake();
      } else {
        keyDown(button.dataset.key, button.dataset.code, button.dataset.shift ? 1 : 0, false);
      }
    });
  }

  // The monitors, in the program's order, and the card revisions (old 0, new 1); the last
  // four take the composite output, where the card matters.
  const kMonitors = ['rgbi', '5153', 'no-brown', 'composite', 'green', 'amber', 'white'];
  const kCards = ['old', 'new'];
  const onComposite = (monitor) => kMonitors.indexOf(monitor) >= 3;
  // The monitor's knobs, as the command line names them: hue and saturation only on the
  // composite colour monitor.
  const kKnobs = [
    {name: 'hue', min: -180, max: 180, normal: 0, unit: '°', colourOnly: true},
    {name: 'saturation', min: 0, max: 200, normal: 100, unit: '%', colourOnly: true},
    {name: 'contrast', min: 0, max: 200, normal: 100, unit: '%', colourOnly: false},
    {name: 'brightness', min: -100, max: 100, normal: 0, unit: '%', colourOnly: false},
  ];
  const hasKnob = (monitor, knob) => !knob.colourOnly || monitor === 'composite';

  // The address: `#setting=B,P,D` in the command line's own words. Each part it may hold
  // is a row of this table (its name, how its value is read, what it says when the value
  // is not one); any other part is ignored with a note.
  const kMaxAddressLength = 256;
  const addressParts = [
    {
      name: 'setting',
      read: (value) => {
        const m = /^(\d{1,2}),(\d),(\d)$/.exec(value);
        if (!m) return null;
        const setting = m.slice(1).map(Number);
        return _domino_web_is_setting(setting[0], setting[1], setting[2]) ? setting : null;
      },
      write: (setting) => setting.join(','),
      wanted: 'background 0-15, palette 0-1 and domino colour 1-3, as in setting=9,1,3',
    },
    {
      name: 'monitor',
      read: (value) => kMonitors.includes(value) ? value : null,
      write: (monitor) => monitor,
      wanted: kMonitors.join(', '),
    },
    {
      name: 'card',
      read: (value) => kCards.includes(value) ? value : null,
      write: (card) => card,
      wanted: 'old or new',
    },
    ...kKnobs.map((knob) => ({
      name: knob.name,
      read: (value) => {
        if (!/^-?\d{1,3}$/.test(value)) return null;
        const n = Number(value);
        return n >= knob.min && n <= knob.max ? n : null;
      },
      write: (n) => String(n),
      wanted: 'a whole number from ' + knob.min + ' to ' + knob.max,
    })),
  ];
  const address = {};  // the parts in force, by name
  function readAddress(hash) {
    const notes = [];
    const parts = {};
    let text = hash.replace(/^#/, '');
    if (text.length > kMaxAddressLength) {
      notes.push('The address is too long; it was ignored.');
      text = '';
    }
    for (const item of text.split('&')) {
      if (item === '') continue;
      const at = item.indexOf('=');
      let name = at < 0 ? item : item.slice(0, at);
      let value = at < 0 ? '' : item.slice(at + 1);
      try {
        name = decodeURIComponent(name);
        value = decodeURIComponent(value);
      } catch (e) {
        notes.push('Part of the address is not readable; it was ignored.');
        continue;
      }
      const part = addressParts.find((p) => p.name === name);
      if (!part) {
        notes.push('"' + name + '" in the address is not known here; it was ignored.');
        continue;
      }
      const parsed = part.read(value);
      if (parsed === null) {
        notes.push('"' + name + '=' + value + '" in the address was ignored: it takes ' +
                   part.wanted + '.');
        continue;
      }
      parts[name] = parsed;
    }
    // As on the command line, a card goes only with a monitor on the composite output.
    if (parts.card && !onComposite(parts.monitor || 'rgbi')) {
      notes.push('"card" in the address was ignored: it goes with monitor=composite, green, ' +
                 'amber or white.');
      delete parts.card;
    }
    // And a knob only with a monitor that has it.
    for (const knob of kKnobs) {
      if (parts[knob.name] !== undefined && !hasKnob(parts.monitor || 'rgbi', knob)) {
        notes.push('"' + knob.name + '" in the address was ignored: it goes with ' +
                   'monitor=composite.');
        delete parts[knob.name];
      }
    }
    document.getElementById('notes').textContent = notes.join(' ');
    return parts;
  }
  function writeAddress() {
    const items = [];
    for (const part of addressParts) {
      if (address[part.name] !== undefined) {
        items.push(part.name + '=' + part.write(address[part.name]));
      }
    }
    const hash = items.length ? '#' + items.join('&') : '';
    if (location.hash !== hash) {
      history.replaceState(null, '', location.pathname + location.search + hash);
    }
  }

  // What the tool shows, as the program reports it at each of its waits.
  const textMirror = document.getElementById('screen-text');
  const colorsLine = document.getElementById('colours');
  const pickerNote = document.getElementById('picker-note');
  const tryButton = document.getElementById('try');
  let tool = {place: 'busy', text: [], shown: null};
  const kNotNow = {
    entry: 'Not now: the tool is reading a value; finish it with Enter first.',
    help: 'Not now: the help page is shown; press any key first.',
    busy: 'Not now: the tool is busy; try again in a moment.',
    ended: 'Not now: the tool has ended; run it again first.',
  };
  const kPickerHint = 'Types R and the three values at the tool\'s command prompt.';

  function describeSetting(shown) {
    const background = shown[0], palette = shown[1], domino = shown[2];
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
    const background = shown[0], palette = shown[1], domino = shown[2];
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
    tryButton.setAttribute('aria-disabled', String(!available));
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
      const first = tool.firstShown || String(state.shown);
      if (address.setting || String(state.shown) !== first) {
        address.setting = state.shown;
        writeAddress();
      }
      tool.firstShown = first;
      // The picker starts from what the board shows, and keeps a choice being made.
      if (String(state.shown) !== String(tool.lastShown)) choose(state.shown);
    } else {
      canvas.setAttribute('aria-label', state.place === 'help'
          ? 'The tool\'s help page' : 'The tool\'s screen');
    }
    showColors(state.shown || (state.place === 'help' ? null : tool.lastShown));
    if (state.shown) tool.lastShown = state.shown;
    updatePicker();
  }

  // The picker: the sixteen backgrounds as swatches, the two palettes, the three domino
  // colours. It types the setting's R entry, and only at the command prompt: anywhere else
  // the keys would land in a value, the help page or behind keys typed ahead.
  const picker = document.getElementById('picker');
  function radio(group, value, name, n) {
    const label = document.createElement('label');
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = group;
    input.value = String(value);
    label.append(input);
    if (n !== undefined) label.append(swatch(n, adapterHex[n]));
    label.append(name);
    return label;
  }
  function buildPicker() {
    colorNames.forEach((name, n) => {
      document.getElementById('backgrounds').append(radio('background', n, n + ' ' + name, n));
    });
    choose(kStartSetting);
  }
  function chosen(name) {
    const group = picker.elements[name];
    return group ? group.value : '';
  }
  function paletteLabels() {
    const background = Number(chosen('background') || 0);
    const palette = Number(chosen('palette') || 0);
    const palettes = document.getElementById('palettes');
    const dominoes = document.getElementById('dominoes');
    const keep = [chosen('palette'), chosen('domino')];
    palettes.textContent = '';
    dominoes.textContent = '';
    for (const p of [0, 1]) {
      const label = radio('palette', p, p + ': ' +
                          paletteOf(background, p).colors.map((n) => colorNames[n]).join(', '));
      palettes.append(label);
    }
    paletteOf(background, palette).colors.forEach((n, i) => {
      dominoes.append(radio('domino', i + 1, (i + 1) + ' ' + colorNames[n], n));
    });
    picker.elements.palette.value = keep[0];
    picker.elements.domino.value = keep[1];
  }
  function choose(setting) {
    picker.elements.background.value = String(setting[0]);
    paletteLabels();
    picker.elements.palette.value = String(setting[1]);
    picker.elements.domino.value = String(setting[2]);
    paletteLabels();
  }
  picker.addEventListener('change', (event) => {
    if (event.target.name !== 'domino') {
      const focused = document.activeElement && document.activeElement.name;
      paletteLabels();
      const checked = focused && picker.querySelector('input[name="' + focused + '"]:checked');
      if (checked) checked.focus();
    }
  });
  const kStartSetting = [8, 1, 3];  // the tool's own at start-up
  picker.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!event.isTrusted || !running) return;
    const setting = ['background', 'palette', 'domino'].map((n) => Number(picker.elements[n].value));
    allowAudio();
    if (tool.place !== 'prompt' || !_domino_web_type_setting(setting[0], setting[1], setting[2])) {
      pickerNote.textContent = kNotNow[tool.place === 'prompt' ? 'busy' : tool.place];
      return;
    }
    tool.place = 'busy';
    updatePicker();
    wake();
  });

  // The monitor that shows the picture, and the card for the composite ones: in the
  // address while they are not the defaults.
  const monitorChoice = document.getElementById('monitor');
  const cardChoice = document.getElementById('card');
  const knobSliders = kKnobs.map((knob) => document.getElementById(knob.name));
  function applyMonitor() {
    const monitor = monitorChoice.value;
    cardChoice.disabled = !onComposite(monitor);
    _domino_web_set_monitor(kMonitors.indexOf(monitor), kCards.indexOf(cardChoice.value));
    applyKnobs();
  }
  // The knobs: the picture shown with them at once, and in the address where the monitor
  // has them and they are turned.
  function applyKnobs() {
    const monitor = monitorChoice.value;
    const values = knobSliders.map((slider) => Number(slider.value));
    _domino_web_set_knobs(values[0], values[1], values[2], values[3]);
    kKnobs.forEach((knob, i) => {
      const slider = knobSliders[i];
      slider.disabled = !hasKnob(monitor, knob);
      document.getElementById(knob.name + '-value').textContent = slider.value + knob.unit;
      if (hasKnob(monitor, knob) && values[i] !== knob.normal) {
        address[knob.name] = values[i];
      } else {
        delete address[knob.name];
      }
    });
    shownHex = JSON.parse(UTF8ToString(_domino_web_monitor_colors()));
    if (tool.shown || tool.lastShown) showColors(tool.shown || tool.lastShown);
    if (monitor === 'rgbi') {
      delete address.monitor;
    } else {
      address.monitor = monitor;
    }
    if (onComposite(monitor)) {
      address.card = cardChoice.value;
    } else {
      delete address.card;
    }
    writeAddress();
  }
  function chooseMonitor(parts) {
    monitorChoice.value = parts.monitor || 'rgbi';
    cardChoice.value = parts.card || 'new';
    kKnobs.forEach((knob, i) => {
      knobSliders[i].value = parts[knob.name] !== undefined ? parts[knob.name] : knob.normal;
    });
  }
  monitorChoice.addEventListener('change', applyMonitor);
  cardChoice.addEventListener('change', applyMonitor);
  // A slider dragged redraws the picture once a frame, however many values it passes.
  let knobsPending = false;
  for (const slider of knobSliders) {
    slider.addEventListener('input', () => {
      if (knobsPending) return;
      knobsPending = true;
      requestAnimationFrame(() => {
        knobsPending = false;
        applyKnobs();
      });
    });
  }

  // Copying: the colours shown, and the address that opens them.
  const copied = document.getElementById('copied');
  function copy(text, what) {
    const done = () => { copied.textContent = what + ' copied.'; };
    const failed = () => { copied.textContent = what + ' could not be copied: ' + text; };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(done, failed);
    } else {
      failed();
    }
  }
  document.getElementById('copy-colours').addEventListener('click', () => {
    const shown = tool.shown || tool.lastShown;
    if (shown) copy(describeSetting(shown).replace(/^b/, 'B'), 'The colours');
  });
  document.getElementById('copy-link').addEventListener('click', () => {
    copy(location.href, 'The link');
  });

  // The contact sheet, where the site has one.
  fetch('sheet/contact-sheet.json', {method: 'HEAD'}).then((response) => {
    if (response.ok) document.getElementById('sheet').hidden = false;
  }).catch(() => {});

  // A run, and after its end another on a fresh machine, from the address's setting.
  const statusLine = document.getElementById('status');
  const runAgain = document.getElementById('run-again');
  function startRun() {
    const setting = address.setting || [-1, -1, -1];
    running = true;
    ended = null;
    tool = {place: 'busy', text: [], shown: null};
    statusLine.textContent = '';
    runAgain.hidden = true;
    document.getElementById('break').disabled = false;
    _domino_web_run(setting[0], setting[1], setting[2]);
  }
  runAgain.addEventListener('click', () => {
    giveKeysToTool();
    startRun();
  });
  window.addEventListener('hashchange', () => {
    const parts = readAddress(location.hash);
    chooseMonitor(parts);
    applyMonitor();
    if (parts.setting) {
      address.setting = parts.setting;
      if (tool.place === 'prompt') _domino_web_type_setting(parts.setting[0], parts.setting[1], parts.setting[2]) && wake();
    }
  });

  // A page opened as a file cannot fetch its WebAssembly: it says how to serve it instead.
  if (location.protocol === 'file:') {
    running = false;
    const note = document.getElementById('served-note');
    note.innerHTML = 'This page must be served by a web server; opened as a file it cannot ' +
        'start the tool. In its folder run <code>python3 -m http.server 8000</code> and open ' +
        '<code>http://localhost:8000/</code> (from the source tree: ' +
        '<code>scripts/dev web-serve</code>).';
    note.hidden = false;
    colorsLine.textContent = 'The tool has not started.';
    reveal();
    Module.instantiateWasm = function() { return {}; };
  } else {
    Module.onRuntimeInitialized = function() {
      loadColors();
      buildPicker();
      Object.assign(address, readAddress(location.hash));
      chooseMonitor(address);
      // The colours that the run starts with, at once, so that the page does not move when
      // the program reports them.
      showColors(address.setting || kStartSetting);
      reveal();
      applyMonitor();
      startRun();
      if (toolHasKeys()) giveKeysToTool();
    };
  }

  // A page that cannot run the tool (no WebAssembly, the module not found) says so.
  Module.onAbort = function(what) {
    statusLine.textContent = 'The tool could not start: ' + what;
    reveal();
  };

  Module.page = {
    sleep: function(timeoutMs, resume) {
      wakeUp = resume;
      if (timeoutMs >= 0) wakeTimer = setTimeout(wake, timeoutMs);
    },
    show: show,
    tone: tone,
    cut: cut,
    state: function(json) {
      reported(JSON.parse(json));
    },
    ended: function(end, report) {
      ended = end;
      running = false;
      statusLine.textContent = 'The tool has ended.';
      const lostFocus = document.activeElement && document.activeElement.closest &&
          document.activeElement.closest('#keys');
      document.getElementById('break').disabled = true;
      runAgain.hidden = false;
      if (lostFocus) runAgain.focus();
      if (report) console.log(report);
    },
  };

  // After the first picture, the service worker keeps the page's files for offline use. A
  // new version's worker waits while the page is open: the page says so, and reloads into it
  // when asked, so that it never runs a mix of two versions' files.
  ready.then(() => {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    const update = document.getElementById('update');
    let reloading = false;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (reloading) location.reload();
    });
    navigator.serviceWorker.register('service-worker.js').then((registration) => {
      const announce = () => {
        if (registration.waiting && navigator.serviceWorker.controller) update.hidden = false;
      };
      const follow = (worker) => {
        if (worker) worker.addEventListener('statechange', announce);
      };
      follow(registration.installing);
      registration.addEventListener('updatefound', () => follow(registration.installing));
      announce();
      document.getElementById('update-reload').addEventListener('click', () => {
        if (!registration.waiting) return;
        reloading = true;
        registration.waiting.postMessage('take-over');
      });
    }).catch(() => {});
  });

  window.dominoColors = {
    ready: ready,
    // The machine state in the headless dump's format, the tones so far.
    dump: function() {
      return JSON.parse(UTF8ToString(_domino_web_dump()));
    },
    // How the run ended ("normal", "error", "break"), or null while it runs.
    get ended() { return ended; },
    // Where the tool is: "prompt", "entry", "help", "busy" or "ended".
    get place() { return tool.place; },
    // When the last picture was put into the canvas (performance.now()).
    get lastFrameMs() { return lastFrameMs; },
  };
})();
