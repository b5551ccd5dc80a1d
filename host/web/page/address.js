// The address: `#setting=B,P,D` in the command line's own words. Each part it may hold
// is a row of this table (its name, how its value is read, what it says when the value
// is not one); any other part is ignored with a note.
const kMaxAddressLength = 256;
// A setting as the program gives it, {background, palette, domino_color}, in the address's
// words: "B,P,D".
function settingText(setting) {
  return setting.background + ',' + setting.palette + ',' + setting.domino_color;
}
const addressParts = [
  // The view of all the settings, as tiles that open them: a part without a value.
  {
    name: 'sheet',
    read: (value) => value === '' || null,
    write: () => '',
    wanted: 'no value',
  },
  {
    name: 'setting',
    read: (value) => {
      const m = /^(\d{1,2}),(\d),(\d)$/.exec(value);
      if (!m) return null;
      const setting = {background: Number(m[1]), palette: Number(m[2]), domino_color: Number(m[3])};
      return _domino_web_is_setting(setting.background, setting.palette, setting.domino_color)
          ? setting : null;
    },
    write: settingText,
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
    wanted: 'old or new',  // the program's card names, in words
  },
  // The knobs' parts follow once the program has told them.
];
function knobAddressPart(knob) {
  return {
    name: knob.name,
    read: (value) => {
      if (!/^-?\d{1,3}$/.test(value)) return null;
      const n = Number(value);
      return n >= knob.min && n <= knob.max ? n : null;
    },
    write: (n) => String(n),
    wanted: 'a whole number from ' + knob.min + ' to ' + knob.max,
  };
}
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
      const value = part.write(address[part.name]);
      items.push(value === '' ? part.name : part.name + '=' + value);
    }
  }
  const hash = items.length ? '#' + items.join('&') : '';
  if (location.hash !== hash) {
    history.replaceState(null, '', location.pathname + location.search + hash);
  }
}
