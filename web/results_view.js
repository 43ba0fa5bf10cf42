// A saved game's classification under its report: the 22 cars as the reader
// laid them out (pitwise --results) in the board's table, the player's row marked, and the
// tool's forms of the table to copy (Markdown, BBCode) or save (HTML, CSV).
// Every cell reaches the page through textContent only.
'use strict';
const ResultsView = (() => {
  // Copies text to the clipboard, or, where the browser will not let the
  // page write to it, shows it in `box` to copy from; says which in `status`.
  async function copyText(text, what, box, status) {
    try {
      await navigator.clipboard.writeText(text);
      box.hidden = true;
      status.textContent = `The classification is copied as ${what}.`;
    } catch {
      box.value = text;
      box.hidden = false;
      box.select();
      status.textContent = `The browser did not let the page copy: the ${what} is in the box below.`;
    }
  }

  function button(label, onClick) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', onClick);
    return b;
  }

  // The page's own: `save(chunks, fileName, type)`, its download, and
  // `boardTable(section)`, its table of a section as the board's view gives
  // one (a title, headings and cells), which the classification is too.
  function make(classification, fileName, { save, boardTable }) {
    const section = document.createElement('section');
    section.className = 'classification';
    const view = classification.view;
    const table = boardTable({ ...view, note: null, left_out: false });
    const rows = table.querySelector('tbody').rows;
    for (const index of view.player_rows) rows[index].classList.add('player');
    const status = document.createElement('p');
    status.className = 'classification-status';
    status.setAttribute('role', 'status');
    const box = document.createElement('textarea');
    box.className = 'copy-box';
    box.readOnly = true;
    box.hidden = true;
    box.setAttribute('aria-label', 'The classification to copy');
    const decoded = (bytes) => new TextDecoder().decode(bytes);
    const base = fileName.replace(/\.gp3$/i, '');
    const actions = document.createElement('div');
    actions.className = 'actions';
    actions.append(
      button('Copy as Markdown', () => copyText(decoded(classification.markdown), 'Markdown', box, status)),
      button('Copy as BBCode', () => copyText(decoded(classification.bbcode), 'BBCode', box, status)),
      button('Save HTML', () => save([classification.html], `${base}-results.html`, 'text/html')),
      button('Save CSV', () => save([classification.csv], `${base}-results.csv`, 'text/csv')));
    section.append(table, actions, status, box);
    return section;
  }

  return { make };
})();
