// The view of all 96 settings at `#sheet`: a tile for each, a link that opens it in the tool
// on the monitor chosen, with its grade in words; and a filter that keeps the readable ones.
// Fetched by the page only when the view is opened; the page gives it the program's grades.
'use strict';

window.dominoSheet = function(page) {
  // The address's monitor, card and knobs, which each tile's link keeps.
  const rest = location.hash.replace(/^#sheet&?/, '');
  const view = document.createElement('section');
  view.id = 'sheet-view-tiles';
  view.setAttribute('aria-labelledby', 'sheet-heading');
  const heading = document.createElement('h2');
  heading.id = 'sheet-heading';
  heading.textContent = 'All 96 settings on ' + page.monitor;
  const filter = document.createElement('label');
  const readableOnly = document.createElement('input');
  readableOnly.type = 'checkbox';
  readableOnly.id = 'sheet-readable';
  filter.append(readableOnly, ' Only the readable ones');
  const count = document.createElement('p');
  count.id = 'sheet-count';
  count.setAttribute('role', 'status');
  const back = document.createElement('a');
  back.href = '#' + rest;
  back.textContent = 'Back to the tool';
  const tiles = document.createElement('ul');
  tiles.id = 'sheet-tiles';
  const style = document.createElement('style');
  style.textContent = '#sheet-tiles { list-style: none; padding: 0; display: grid; gap: 6px;' +
      ' grid-template-columns: repeat(auto-fill, minmax(13em, 1fr)); }' +
      ' #sheet-tiles a { display: block; padding: 6px; border: 1px solid; }' +
      ' #sheet-tiles a:focus-visible { outline: 3px solid; outline-offset: 2px; }';
  for (let background = 0; background < 16; ++background) {
    for (let palette = 0; palette < 2; ++palette) {
      for (let domino = 1; domino <= 3; ++domino) {
        const setting = background + ',' + palette + ',' + domino;
        const grade = page.grade(background, palette, domino);
        const tile = document.createElement('li');
        tile.dataset.grade = grade.split(':')[0];
        const link = document.createElement('a');
        link.href = '#setting=' + setting + (rest ? '&' + rest : '');
        const name = document.createElement('strong');
        name.textContent = setting;
        link.append(name, ' ' + grade);
        tile.append(link);
        tiles.append(tile);
      }
    }
  }
  const show = () => {
    let shown = 0;
    for (const tile of tiles.children) {
      tile.hidden = readableOnly.checked && tile.dataset.grade !== 'readable';
      if (!tile.hidden) ++shown;
    }
    count.textContent = shown + ' of 96 settings shown.';
  };
  readableOnly.addEventListener('change', show);
  show();
  view.append(style, heading, filter, count, tiles, back);
  document.getElementById('notes').after(view);
  page.done();
};
