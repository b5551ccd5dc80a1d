// Copying the colours and the link, and the contact sheet where the site has one.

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
// In words, or as the program writes --palette-file: CSS, JSON or a GIMP palette.
const copyFormat = document.getElementById('copy-format');
document.getElementById('copy-colours').addEventListener('click', () => {
  const shown = tool.shown || tool.lastShown;
  if (!shown) return;
  if (copyFormat.value === 'words') {
    copy(describeSetting(shown).replace(/^b/, 'B'), 'The colours');
    return;
  }
  const format = ['css', 'json', 'gpl'].indexOf(copyFormat.value);
  const text = UTF8ToString(_domino_web_palette_file(shown.background, shown.palette,
                                                     shown.domino_color, format));
  if (text) copy(text, 'The colours');
});
document.getElementById('copy-link').addEventListener('click', () => {
  copy(location.href, 'The link');
});

// The view of all the settings, on the monitor chosen.
document.getElementById('sheet-view').addEventListener('click', (event) => {
  event.preventDefault();
  location.hash = ['sheet', location.hash.replace(/^#?(setting=[^&]*&?)?/, '')]
      .filter(Boolean).join('&');
});

// The contact sheet, where the site has one.
fetch('sheet/contact-sheet.json', {method: 'HEAD'}).then((response) => {
  if (response.ok) document.getElementById('sheet').hidden = false;
}).catch(() => {});
