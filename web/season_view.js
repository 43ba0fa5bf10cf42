// The page's Season view: a league's rounds, each a folder added or dropped,
// in an order the organiser sets (up, down, remove), the points, drops and
// fastest-split points as the command line takes them, and the standings:
// shown as `pitwise --season` prints them, and copied or saved in its
// Markdown, HTML, CSV and BBCode, the bytes the tool writes for the same
// folders in the same order with the same options.
//
// A round's files join the page's list (page.js reads them as it reads any
// file); each ranking hands the reader worker every round's board entries,
// in the season's order, with the board's rules (track, release, aids, the
// league's rules, the entrants) and the season's values. Every text reaches
// the page through textContent only.
'use strict';
const SeasonView = (() => {
  // The forms of the standings: Markdown is copied, the others saved, each as the tool writes it.
  const FORMS = [
    { form: 'markdown', label: 'Copy as Markdown' },
    { form: 'html', label: 'Save as HTML', file: 'season.html', type: 'text/html' },
    { form: 'csv', label: 'Save as CSV', file: 'season.csv', type: 'text/csv' },
    { form: 'bbcode', label: 'Save as BBCode', file: 'season.txt', type: 'text/plain' },
  ];
  const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;

  // `page`, the page's own: addWalks(walks) (the files of folders' walks,
  // which join the list and are read, and the board's entries of them),
  // removeWalk(walk) (leave it), read() (whether every file of the list is
  // read), entryOf(file) (its board entry's bytes), ruleError() (the league's
  // rules at fault, the tool's message, or null), boardRules(), run() (the
  // current run), post(message) (to the worker that ranks), save(chunks,
  // fileName, type).
  function create(page) {
    const $ = (id) => document.getElementById(id);
    const rounds = [];  // { folder, walk }, in the season's order
    let ticket = 0;     // the last ranking asked for
    let forms = null;   // the bytes of the tool's forms of the standings shown
    let note = '';      // said after the standings: what the last drop held that is no round

    const say = (text) => { $('season-status').textContent = text; };
    const mark = (stage) => { document.body.dataset.season = stage; };

    function withdraw() {
      forms = null;
      for (const { form } of FORMS) $(`season-${form}`).disabled = true;
      $('season-copy').hidden = true;
    }

    // The season's values as the controls hold them, as typed: the tool reads them.
    const values = () => ({
      points: $('season-points').value, drop: $('season-drop-count').value,
      fastestSplit: $('season-fastest-split').value, roundTrack: $('season-round-track').checked,
      title: $('season-title').value, withRounds: $('season-with-rounds').checked,
    });

    function rank() {
      ++ticket;  // an answer on its way is of no use now
      withdraw();
      if (rounds.length === 0) {
        $('season-standings').textContent = '';
        say('Add a round\'s folder.');
        mark('none');
        return;
      }
      if (!page.read()) {
        say('Reading the rounds\' files.');
        mark('reading');
        return;  // the page ranks again once they are read
      }
      const ruleError = page.ruleError();
      if (ruleError !== null) {
        refuse(`The rules are not used: ${ruleError}`);
        return;
      }
      mark('ranking');
      page.post({
        type: 'season-rank', run: page.run(), ticket, rules: page.boardRules(), season: values(),
        // As the board's walk of the round's folder takes it: the .gp3 files
        // ranked, then the other files, left out, and the count passed over.
        rounds: rounds.map(({ folder, walk }) => ({
          folder, passedOver: walk.passedOver,
          entries: [...walk.files.filter((file) => !walk.hidden.has(file)).map(page.entryOf),
            ...walk.skipped.map((skip) => ({ skip }))],
        })),
      });
    }

    function refuse(text) {
      $('season-standings').textContent = '';
      say(text);
      mark('refused');
    }

    function show(message) {
      if (message.ticket !== ticket) return;  // the season changed since it was asked for
      if (message.error !== undefined) {
        refuse(`The season is not ranked: ${message.error.replace(/^pitwise: /, '')}`);
        return;
      }
      forms = { markdown: message.markdown, html: message.html, csv: message.csv, bbcode: message.bbcode };
      $('season-standings').textContent = message.text;
      say(`${count(message.summary.entrants, 'entrant')} over ${count(message.summary.rounds, 'round')}.${note}`);
      for (const { form } of FORMS) $(`season-${form}`).disabled = false;
      mark('ranked');  // by the rounds and values the view shows
    }

    function button(label, name, enabled, onClick) {
      const made = document.createElement('button');
      made.type = 'button';
      made.textContent = label;
      made.setAttribute('aria-label', `${label} ${name}`);
      made.disabled = !enabled;
      made.addEventListener('click', onClick);
      return made;
    }

    function move(from, to) {
      rounds.splice(to, 0, ...rounds.splice(from, 1));
      showRounds();
      rank();
    }

    function showRounds() {
      $('season-rounds').replaceChildren(...rounds.map((round, i) => {
        const item = document.createElement('li');
        const line = document.createElement('div');
        line.className = 'round';
        const name = document.createElement('span');
        name.className = 'round-name';
        name.textContent = round.folder;
        const files = document.createElement('span');
        files.className = 'round-files';
        files.textContent = count(round.walk.files.length, 'file');
        const moves = document.createElement('span');
        moves.className = 'round-moves';
        const remove = button('Remove', round.folder, true, () => {
          rounds.splice(i, 1);
          showRounds();
          page.removeWalk(round.walk);
          rank();
        });
        remove.className = 'quiet';
        moves.append(button('Up', round.folder, i > 0, () => move(i, i - 1)),
          button('Down', round.folder, i + 1 < rounds.length, () => move(i, i + 1)), remove);
        line.append(name, files, moves);
        item.append(line);
        return item;
      }));
    }

    // Rounds after those there: each { folder, walk } (the folder's name,
    // the page's walk of it, its files under their paths from the folder's
    // parent); `loose`, the
    // count of the files dropped on their own with them, which are no round.
    function addRounds(added, loose = 0) {
      note = loose === 0 ? '' : ` A round is a folder: ${count(loose, 'file')} dropped on its own ${loose === 1 ? 'is' : 'are'} not in the season.`;
      if (added.length === 0) {
        say(note.trim());
        return;
      }
      rounds.push(...added);
      showRounds();
      page.addWalks(added.map((round) => round.walk));
      rank();
    }

    // The page's list was cleared: the season's files with it.
    function clear() {
      rounds.length = 0;
      showRounds();
      rank();
    }

    for (const id of ['season-points', 'season-drop-count', 'season-fastest-split', 'season-title']) {
      $(id).addEventListener('input', rank);
    }
    for (const id of ['season-round-track', 'season-with-rounds']) $(id).addEventListener('change', rank);

    // Copy as Markdown: to the clipboard, or, where the browser will not let
    // the page write to it, into a box to copy from.
    async function copyMarkdown() {
      const markdown = new TextDecoder().decode(forms.markdown);
      try {
        await navigator.clipboard.writeText(markdown);
        $('season-copy').hidden = true;
        say('The standings are copied as Markdown.');
      } catch {
        const box = $('season-copy');
        box.value = markdown;
        box.hidden = false;
        box.select();
        say('The browser did not let the page copy: the standings\' Markdown is in the box below.');
      }
    }
    $('season-forms').append(...FORMS.map(({ form, label, file, type }) => {
      const made = document.createElement('button');
      made.type = 'button';
      made.id = `season-${form}`;
      made.textContent = label;
      made.disabled = true;
      made.addEventListener('click', file ? () => page.save([forms[form]], file, type) : copyMarkdown);
      return made;
    }));

    return { addRounds, clear, rank, show };
  }

  return { create };
})();
