// The runs of the tool, the hooks that the program calls (Module.page), and the testing
// hook window.dominoColors.

// A run, and after its end another on a fresh machine, from the address's setting.
const statusLine = document.getElementById('status');
const runAgain = document.getElementById('run-again');
let ended = null;  // how the run ended, once it has
function startRun() {
  const setting = address.setting || {background: -1, palette: -1, domino_color: -1};
  running = true;
  ended = null;
  tool = {place: 'busy', text: [], shown: null};
  statusLine.textContent = '';
  runAgain.hidden = true;
  document.getElementById('break').disabled = false;
  _domino_web_run(setting.background, setting.palette, setting.domino_color);
}
runAgain.addEventListener('click', () => {
  giveKeysToTool();
  startRun();
});
// A new address typed or followed while the page is open (the page's own entries change it
// without this event) starts the page afresh at its setting, monitor, card and knobs,
// wherever the tool is: a run cannot be left halfway, and the address is never written
// back over.
window.addEventListener('hashchange', () => location.reload());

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
    loadMonitors();
    buildPicker();
    Object.assign(address, readAddress(location.hash));
    chooseMonitor(address);
    // The colours that the run starts with, at once, so that the page does not move when
    // the program reports them.
    showColors(address.setting || kStartSetting);
    reveal();
    applyMonitor();
    if (address.sheet) return openSheet();
    startRun();
    if (toolHasKeys()) giveKeysToTool();
  };
}

// The view of all the settings (`#sheet`) in place of the tool, from a script of its own
// fetched only then: each setting's grade from the program, on the monitor chosen.
function openSheet() {
  document.getElementById('stage').style.display = 'none';
  const script = document.createElement('script');
  script.src = 'sheet-view.js';
  script.onload = () => window.dominoSheet({
    grade: (b, p, d) => UTF8ToString(_domino_web_grade(b, p, d)),
    monitor: monitorChoice.selectedOptions[0].text,
    done: resolveReady,
  });
  script.onerror = () => { statusLine.textContent = 'The sheet could not be opened.'; };
  document.body.append(script);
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
