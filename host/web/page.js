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
  const status = document.getElementById('status');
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
      const columns = width / 8;
      const lines = cursorPlace.first_line <= cursorPlace.last_line
          ? [cursorPlace.first_line, cursorPlace.last_line] : [0, 7];
      cursor.style.left = (100 * cursorPlace.column / columns) + '%';
      cursor.style.width = (100 / columns) + '%';
      cursor.style.top = (100 * (cursorPlace.row * 8 + lines[0]) / 200) + '%';
      cursor.style.height = (100 * (lines[1] - lines[0] + 1) / 200) + '%';
      cursor.style.backgroundColor = cssColor(cursorPlace.rgb);
      cursor.hidden = false;
    } else {
      cursor.hidden = true;
    }
    lastFrameMs = performance.now();
    resolveReady();
  }

  // The monitor's face as large as the page allows above the controls, laid out as the
  // window lays it out: 352 x 264 units with the picture's 320 x 240 in the middle, each
  // rounded to whole device pixels and centred.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const controls = document.getElementById('controls');
    const width = Math.floor(document.documentElement.clientWidth * ratio);
    const height = Math.floor(Math.max(0, window.innerHeight - controls.offsetHeight) * ratio);
    const unit = Math.max(1, Math.min(width / 352, height / 264));
    const centred = (unitsWide, unitsHigh) => {
      const w = Math.round(unitsWide * unit);
      const h = Math.round(unitsHigh * unit);
      return {x: Math.floor((width - w) / 2), y: Math.floor((height - h) / 2), w: w, h: h};
    };
    const outer = centred(352, 264);
    const inner = centred(320, 240);
    const css = (devicePixels) => (devicePixels / ratio) + 'px';
    frame.style.marginLeft = css(Math.max(0, outer.x));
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
  fit();

  // Keys: the host's key mapping decides what the tool reads, and the browser does not
  // act on those keys as well.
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

  window.addEventListener('keydown', (event) => {
    if (event.code === 'AltLeft') altDown.left = true;
    if (event.code === 'AltRight') altDown.right = true;
    if (event.isComposing) return;
    allowAudio();
    if (event.key === 'Enter' && event.altKey && !event.ctrlKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    // Called straight, not through ccall, which hands back a promise while the program's
    // stack is put aside.
    const stack = stackSave();
    const read = _domino_web_key_down(allocateUTF8OnStack(event.key),
                                      allocateUTF8OnStack(event.code), modifiers(event),
                                      event.repeat ? 1 : 0);
    stackRestore(stack);
    if (read) event.preventDefault();
    wake();
  }, true);
  window.addEventListener('keyup', (event) => {
    if (event.code === 'AltLeft') altDown.left = false;
    if (event.code === 'AltRight') altDown.right = false;
  }, true);

  document.getElementById('break').addEventListener('click', (event) => {
    allowAudio();
    _domino_web_break();
    event.currentTarget.blur();
    wake();
  });

  // The contact sheet, where the site has one: a link to it, and its settings in the order
  // of their rank, each of which types its R entry into the tool.
  function typeKey(key, code) {
    const stack = stackSave();
    _domino_web_key_down(allocateUTF8OnStack(key), allocateUTF8OnStack(code), 0, 0);
    stackRestore(stack);
  }
  function typeSetting(background, palette, dominoColor) {
    allowAudio();
    typeKey('R', 'KeyR');
    for (const value of [background, palette, dominoColor]) {
      for (const digit of String(value)) typeKey(digit, 'Digit' + digit);
      typeKey('Enter', 'Enter');
    }
    wake();
  }
  fetch('sheet/contact-sheet.json').then((response) => response.ok ? response.json() : null)
      .then((tiles) => {
        if (!Array.isArray(tiles)) return;
        const select = document.getElementById('setting');
        tiles.sort((a, b) => a.rank - b.rank);
        for (const tile of tiles) {
          const option = document.createElement('option');
          option.value = [tile.background, tile.palette, tile.domino_color].join(',');
          option.textContent = tile.rank + '. ' + tile.background + ', ' + tile.palette + ', ' +
              tile.domino_color + ' (' + tile.grade + ')';
          select.appendChild(option);
        }
        select.addEventListener('change', () => {
          if (select.value && !ended) typeSetting(...select.value.split(',').map(Number));
          select.value = '';
          select.blur();
        });
        document.getElementById('sheet').hidden = false;
        fit();
      }).catch(() => {});

  // A page that cannot run the tool (no WebAssembly, the module not found) says so.
  Module.onAbort = function(what) {
    status.textContent = 'the tool could not start: ' + what;
    status.hidden = false;
    fit();
  };

  Module.page = {
    sleep: function(timeoutMs, resume) {
      wakeUp = resume;
      if (timeoutMs >= 0) wakeTimer = setTimeout(wake, timeoutMs);
    },
    show: show,
    tone: tone,
    cut: cut,
    ended: function(end, report) {
      ended = end;
      status.textContent = 'the tool has ended; reload to start again';
      status.hidden = false;
      document.getElementById('break').disabled = true;
      document.getElementById('help').hidden = true;
      document.getElementById('sheet').hidden = true;
      fit();
      if (report) console.log(report);
    },
  };

  window.dominoColors = {
    ready: ready,
    // The machine state in the headless dump's format, the tones so far.
    dump: function() {
      return JSON.parse(UTF8ToString(_domino_web_dump()));
    },
    // How the run ended ("normal", "error", "break"), or null while it runs.
    get ended() { return ended; },
    // When the last picture was put into the canvas (performance.now()).
    get lastFrameMs() { return lastFrameMs; },
  };
})();
