// The picker: the sixteen backgrounds as swatches, the two palettes, the three domino
// colours. A choice applies as soon as it is made: it types the setting's R entry, and
// only at the command prompt (anywhere else the keys would land in a value, the help page
// or behind keys typed ahead); one made while the tool still reads the last waits for the
// prompt, the latest choice winning.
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
    const label = radio('background', n, String(n), n);
    const named = document.createElement('span');
    named.className = 'name';
    named.textContent = ' ' + name;
    label.append(named);
    document.getElementById('backgrounds').append(label);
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
  picker.elements.background.value = String(setting.background);
  paletteLabels();
  picker.elements.palette.value = String(setting.palette);
  picker.elements.domino.value = String(setting.domino_color);
  paletteLabels();
}
let pendingPick = null;  // a choice made while the tool was busy
picker.addEventListener('change', (event) => {
  if (event.target.name !== 'domino') {
    const focused = document.activeElement && document.activeElement.name;
    paletteLabels();
    const checked = focused && picker.querySelector('input[name="' + focused + '"]:checked');
    if (checked) checked.focus();
  }
  if (event.isTrusted) applyPick();
});
const kStartSetting = {background: 8, palette: 1, domino_color: 3};  // the tool's own at start-up
// Types the setting's entry; whether the tool took it.
function typeSetting(setting) {
  return _domino_web_type_setting(setting.background, setting.palette, setting.domino_color);
}
picker.addEventListener('submit', (event) => event.preventDefault());
function applyPick() {
  if (!running) return;
  const setting = {
    background: Number(picker.elements.background.value),
    palette: Number(picker.elements.palette.value),
    domino_color: Number(picker.elements.domino.value),
  };
  allowAudio();
  pendingPick = null;
  if (tool.place === 'busy') {
    pendingPick = setting;
    return;
  }
  if (tool.place !== 'prompt' || !typeSetting(setting)) {
    pickerNote.textContent = kNotNow[tool.place === 'prompt' ? 'busy' : tool.place];
    return;
  }
  tool.place = 'busy';
  updatePicker();
  wake();
}
// The choice that waited, once the tool is back at its prompt.
function applyPendingPick() {
  if (pendingPick && tool.place === 'prompt') applyPick();
}
