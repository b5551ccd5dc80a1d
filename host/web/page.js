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

  // The picture: the canvas holds the display's pixels, and CSS stretches it to 4:3
  // with sharp pixels inside the border band. The text cursor is an element over it that
  // CSS makes blink, so that a shown cursor costs no timer.
  let image = null;
  function show(rgba, width, height, borderRgb, cursorPlace) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      image = null;
    }
    if (!image) image = context.createImageData(width, height);
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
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

  // The frame as large as the page allows at 352 x 264 (the picture 320 x 240 and its
  // border), in whole device pixels.
  function fit() {
    const controls = document.getElementById('controls');
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    const height = window.innerHeight - controls.offsetHeight;
    const scale = Math.max(1, Math.min(width * ratio / 352, height * ratio / 264));
    frame.style.width = (Math.floor(352 * scale) / ratio) + 'px';
    frame.style.height = (Math.floor(264 * scale) / ratio) + 'px';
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
      fit();
      document.getElementById('break').disabled = true;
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
