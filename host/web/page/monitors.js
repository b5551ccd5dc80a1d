// The monitor that shows the picture: its choice, its card and its knobs.

// The monitors and the card revisions (old, new) as the command line names them, and the
// monitor's knobs, as the program tells them once it runs, in its own order.
const kMonitors = [];
const kCards = [];
const kKnobs = [];
const kKnobUnits = {degrees: '°', percent: '%'};
const listed = (nameOf) => {
  const names = [];
  for (let name; (name = UTF8ToString(nameOf(names.length))) !== '';) names.push(name);
  return names;
};
function loadMonitors() {
  kMonitors.push(...listed(_domino_web_monitor_name));
  kCards.push(...listed(_domino_web_card_name));
  listed(_domino_web_knob_name).forEach((name, index) => kKnobs.push({
    name: name,
    index: index,
    min: _domino_web_knob_range(index, 0),
    max: _domino_web_knob_range(index, 1),
    normal: _domino_web_knob_range(index, 2),
    unit: kKnobUnits[UTF8ToString(_domino_web_knob_unit(index))],
  }));
  addressParts.push(...kKnobs.map(knobAddressPart));
  knobSliders.push(...kKnobs.map((knob) => document.getElementById(knob.name)));
  for (const slider of knobSliders) slider.addEventListener('input', knobMoved);
}
// Whether the monitor takes the card (the composite output), and whether it has the knob.
const onComposite = (monitor) => _domino_web_monitor_takes_card(kMonitors.indexOf(monitor)) === 1;
const hasKnob = (monitor, knob) => _domino_web_has_knob(kMonitors.indexOf(monitor), knob.index) === 1;

// The monitor that shows the picture, and the card for the composite ones: in the
// address while they are not the defaults.
const monitorChoice = document.getElementById('monitor');
const cardChoice = document.getElementById('card');
const knobSliders = [];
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
function knobMoved() {
  if (knobsPending) return;
  knobsPending = true;
  requestAnimationFrame(() => {
    knobsPending = false;
    applyKnobs();
  });
}
