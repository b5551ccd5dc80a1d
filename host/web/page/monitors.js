// The monitor that shows the picture: its choice, its card and its knobs.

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
