// The first picture, which settles the promise `ready`, and the program's wait, which
// `wake` ends.

let resolveReady;
const ready = new Promise((resolve) => { resolveReady = resolve; });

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
