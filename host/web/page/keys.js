// The keyboard and the on-screen keys.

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
// Whether the keyboard moves the focus (Tab), for the picture's focus ring.
document.addEventListener('keydown', (event) => {
  if (event.key === 'Tab') document.documentElement.classList.add('keyboard-used');
}, true);
document.addEventListener('pointerdown', () => {
  document.documentElement.classList.remove('keyboard-used');
}, true);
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
