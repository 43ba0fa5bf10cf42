// The page's script: hands the files added to the reader, which runs in a
// worker (reader_worker.js: the tool's own C++ compiled to WebAssembly), and
// shows what it returns: the table of files, each file's report, the
// board, the organiser's ranking of the hotlaps, and the season of rounds
// (season_view.js). Everything a file holds
// reaches the page through textContent only; the board's HTML is offered as
// a download, never shown here.
'use strict';
(() => {
  const SLICE_MS = 12;       // work between two yields to the browser
  const POST_FILES = 16;     // files handed to a worker at once (each costs the page a look at the file)
  const WORKERS = Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));
  const READ_AHEAD_BYTES = 64 * 1024 * 1024;  // whole files held at once by all workers (one alone may pass it)

  // The table's columns, left to right: the record's value of the CSV's
  // column of that name, or one the page makes ("note", "aids"); a column
  // the record lacks is left out. A column's heading, its value's place in
  // the JSON record and whether it holds a time come from the reader's list
  // of the CSV's columns (the field list). The table shows as many columns
  // as the width has room for, by `rank` (file, status, lap time, aids, a
  // saved game's fastest lap first), each at least `min` rem wide and
  // sharing what is left by `grow` (the `always` columns whatever the
  // width); the others show on a tap ("More facts"), and a column no file
  // has a value for is not shown. On a phone each file is a card of the
  // `key` columns, the others a tap away.
  const COLUMNS = [
    { name: 'file', min: 9, grow: 3, rank: 1, key: true, always: true },
    { name: 'status', min: 7.5, grow: 0, rank: 2, key: true, always: true },
    { name: 'note', label: 'What it means', min: 11, grow: 4, rank: 6, key: true, page: true },
    { name: 'message', min: 10, grow: 3, rank: 9, key: true },
    { name: 'driver', min: 8, grow: 2, rank: 7, key: true },
    { name: 'track', min: 8, grow: 2, rank: 8, key: true },
    { name: 'lap_time', min: 6, grow: 0, rank: 3, key: true, always: true },
    { name: 'fastest_lap_time', min: 6.5, grow: 0, rank: 5, key: true },
    { name: 'aids', label: 'Driver aids', min: 14.5, grow: 3, rank: 4, key: true, page: true, always: true },
    { name: 'kind', min: 6, grow: 1, rank: 10 },
    { name: 'release', min: 5.5, grow: 0, rank: 11 },
    { name: 'session', min: 8, grow: 1, rank: 12 },
    { name: 'level', min: 5, grow: 0, rank: 13 },
    { name: 'team', min: 8, grow: 1, rank: 14 },
    { name: 'qualifying_time', min: 7, grow: 0, rank: 15 },
    { name: 'race_time', min: 8, grow: 0, rank: 16 },
    { name: 'race_position', min: 5.5, grow: 0, rank: 17 },
    { name: 'warnings', min: 8, grow: 1, rank: 18 },
  ];
  const MORE_WIDTH = 7.5;  // the "More facts" column, in rem
  const PRINT_WIDTH = 44;  // an A4 page's width within its margins, in rem
  const TIME_KINDS = ['lap time', 'race time'];
  // The driver aids' columns: their JSON paths are controller.aids[i].state
  // and controller.aids[i].marker (the report's "*"), i from 0 for F1.
  const AID_PATH = 'controller.aids[';
  // The width below which the files and the board show as cards (the style's own).
  const CARDS = window.matchMedia('screen and (max-width: 47.99rem)');
  // A folder brings the files with these names.
  const GP3_NAME = /\.gp3$/i;
  // The names the board's walk of a folder passes over, as the command line's
  // does: those that archivers and systems leave behind.
  const HIDDEN_NAME = /^\.|^__MACOSX$/;

  const AID_STATES = {
    'on': 'on', 'on?': 'on, although the game does not offer it', 'off': 'off', '---': 'not offered, not on',
  };

  // What a file's status, warning and refusal mean, in a player's words.
  const WARNINGS = { 'checksum error': 'The file was changed or damaged after the game wrote it.' };
  const REFUSALS = {
    not_gp3_data: 'Not a GP3 file: some other kind of file, or a GP3 file whose start is damaged.',
    not_hotlap_or_saved_game: 'A GP3 file, but not a hotlap or a saved game (names, records, controls, '
      + 'car setups or the like): choose a hotlap or a saved game.',
    too_large: 'Too large: a hotlap or saved game holds a few hundred kilobytes of game data, this file more '
      + 'than 64 MiB. It is not one, or it is damaged.',
    cannot_open: 'The browser could not read this file. Add it again; if that fails, copy it to another folder '
      + 'and add the copy.',
    cannot_read: 'The browser could not read this file. Add it again; if that fails, copy it to another folder '
      + 'and add the copy.',
    truncated: 'This file is cut short: it holds too little game data to be read. Copy it again from the '
      + 'game\'s folder.',
    corrupt_packed_data: 'This file is damaged: its packed game data does not unpack, most often after a copy '
      + 'or download that was cut short. Fetch the file again.',
  };
  // What the browser's error on reading a file means (by the error's name),
  // and what to do; a name the browser could not decode (it shows U+FFFD)
  // is the likely cause whatever the error.
  const NAME_UNREADABLE = 'The browser could not open this file: its name or its folder\'s is not written in a '
    + 'form the browser reads (made on another system). Rename it with plain letters, digits, "-" and "_", then '
    + 'add it again.';
  const READ_ERRORS = {
    NotFoundError: 'The file is no longer where it was: it was moved, renamed or deleted since it was added. '
      + 'Add it again from where it is now.',
    NotReadableError: 'The browser could not open this file. Its name may hold characters the browser cannot '
      + 'pass on (rename it with plain letters, digits, "-" and "_"), another program may hold it open, or it '
      + 'changed since it was added. Then add it again.',
    EncodingError: NAME_UNREADABLE,
    SecurityError: 'The browser does not let the page read this file (a system file, or one in a protected '
      + 'folder). Copy it to one of your own folders and add the copy.',
  };
  const REPORT_ENDS = {
    session_not_started: 'The session had not started when the game was saved: only the session is shown.',
    player_car_not_found: 'The player\'s car is not in this file: only the session is shown.',
    no_setup_stored: 'No car setup is stored for this car at this track: the setup is not shown.',
  };
  const STOPPED = 'This file is cut short or damaged: its report stops here.';
  const EMPTY = 'Empty file.';
  const TOO_SHORT = 'Too short to be a hotlap or saved game: there is nothing in it to show.';

  const $ = (id) => document.getElementById(id);
  $('status').textContent = 'Reader loading.';  // with scripts off, the page's <noscript> says why nothing happens

  // ---- the reader, in its workers ---------------------------------------

  // The workers are made from the text of the loader and of
  // reader_worker.js, which the page holds as a block that is not run here;
  // each compiles the wasm from the bytes the page holds, and fetches nothing.
  const workers = (() => {
    const url = URL.createObjectURL(new Blob([$('reader-source').textContent], { type: 'text/javascript' }));
    const made = Array.from({ length: WORKERS }, () => new Worker(url));
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return made;
  })();
  const readerReady = (() => {
    const base64 = $('reader-wasm').textContent.trim();
    const binary = atob(base64);
    const wasm = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) wasm[i] = binary.charCodeAt(i);
    return Promise.all(workers.map((worker) => new Promise((resolve, reject) => {
      worker.addEventListener('message', function started(event) {
        if (event.data.type !== 'ready' && event.data.type !== 'failed') return;
        worker.removeEventListener('message', started);
        if (event.data.type === 'ready') resolve(event.data);
        else reject(event.data.reason);
      });
      worker.addEventListener('error', (event) => reject(event.message || 'the worker did not start'));
      worker.postMessage({ type: 'init', wasm: wasm.slice().buffer });
    }))).then((ready) => ready[0]);
  })();

  // The bytes of whole files read ahead in all workers and not yet handed to
  // the reader: at most `limit` held at once, except one file alone, which
  // may pass it. Takers are served in the order they asked.
  class ByteBudget {
    constructor(limit) {
      this.limit = limit;
      this.held = 0;
      this.peak = 0;
      this.waiting = [];
    }

    take(bytes) {
      return new Promise((resolve) => {
        this.waiting.push({ bytes, resolve });
        this.serve();
      });
    }

    give(bytes) {
      this.held -= bytes;
      this.serve();
    }

    serve() {
      while (this.waiting.length > 0) {
        const { bytes, resolve } = this.waiting[0];
        if (this.held > 0 && this.held + bytes > this.limit) return;
        this.waiting.shift();
        this.held += bytes;
        this.peak = Math.max(this.peak, this.held);
        resolve();
      }
    }
  }

  // ---- sorting ----------------------------------------------------------

  // A cell's sort key: lap and race times by their milliseconds, numbers by
  // value, the rest as text. Empty cells and "no time" sort last.
  function sortKey(value) {
    let m = /^(\d+):(\d\d)\.(\d{3})$/.exec(value);
    if (m) return { n: (+m[1] * 60 + +m[2]) * 1000 + +m[3] };
    m = /^(\d+)h(\d+)m(\d+)\.(\d{3})s$/.exec(value);
    if (m) return { n: ((+m[1] * 60 + +m[2]) * 60 + +m[3]) * 1000 + +m[4] };
    if (/^-?\d+(\.\d+)?$/.test(value)) return { n: +value };
    if (value === '' || /^[-:.h]+$/.test(value) || value === 'n/a') return { empty: true };
    return { s: value };
  }

  function compareKeys(a, b) {
    if (a.empty || b.empty) return (a.empty ? 1 : 0) - (b.empty ? 1 : 0);
    if (a.n !== undefined && b.n !== undefined) return a.n - b.n;
    if (a.n !== undefined) return -1;  // numbers before text
    if (b.n !== undefined) return 1;
    return collator.compare(a.s, b.s);
  }
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

  // ---- the page's state -------------------------------------------------

  const state = {
    files: [],          // the files added, in order: each a File, or a stand-in { name, error } for one not opened
    results: [],        // per file shown: { name, size, text, status, csvRow, jsonLine, refusal, record, note, aids, row }
    arrived: new Map(), // results from the workers not yet shown, by their file's place
    job: null,          // the current run: { run, posted, posting, turn }
    budget: null,       // the run's ByteBudget
    finish: null,       // ends the current run once every file is shown
    header: null,       // the CSV header's bytes
    values: new Map(),  // the CSV's column names, to where the JSON record holds their value: { keys, words }
    shown: [],          // the table's columns: { name, label, key, value, time, min, grow, rank }
    filled: new Set(),  // the names of the columns that some file shown has a value in
    tracks: [],         // the game's tracks by name, in its order
    aids: [],           // the aids, F1 first: { key, name, state, marker } (state, marker: their values)
    sort: null,         // { column, descending }
    board: { ticket: 0, filesRead: 0, forms: null, entrants: null, ruleError: null },  // the last ranking asked for, and the forms of the one shown
    entryOf: new Map(), // each file's board entry, by its File: the season's rounds are ranked from them
    // The board's order, as `pitwise --board -r` takes the folders added:
    // { file } for each file it ranks, and after a folder's files { walk }
    // for the folder's walk (its other files, left out, and the count of
    // hidden entries passed over); `boardPosted` of them are with the worker.
    boardItems: [],
    boardPosted: 0,
    run: 0,             // counts runs, so a newer run stops an older one
  };

  const table = $('files-table');
  const tableHead = table.tHead.rows[0];
  const tableBody = table.tBodies[0];

  // A value of the JSON record: the path's keys, from the field list's
  // path ("car.times.lap.time.text", "controller.aids[0].state").
  const valueOf = (path, words) => ({ keys: path.match(/[^.[\]]+/g) ?? [], words });

  // A value of the record as the CSV's cell shows it ('' for none), the text
  // as it is stored (the CSV's defence against formulas is the CSV's alone).
  function cellOf(record, value) {
    let v = record;
    for (const key of value.keys) v = v === null || v === undefined ? undefined : v[key];
    if (v === null || v === undefined) return '';
    if (typeof v === 'boolean') return value.words ? value.words[v ? 0 : 1] : String(v);
    if (Array.isArray(v)) return v.join(', ');
    return typeof v === 'object' ? '' : String(v);
  }

  // A fact of the file by its CSV column's name ('' when the record has no such value).
  const fact = (result, name) => (state.values.has(name) ? cellOf(result.record, state.values.get(name)) : '');

  // A heading from the field list's label ("lap time"): "Lap time".
  const heading = (label) => label.charAt(0).toUpperCase() + label.slice(1);
  // An aid's name from its label ("auto brake"): "Auto Brake".
  const aidName = (label) => label.replace(/(^|\s)\S/g, (first) => first.toUpperCase());

  // The aids from the field list's columns, by their JSON paths, F1 first.
  function aidsIn(columns) {
    const aids = [];
    for (const column of columns) {
      if (!column.path.startsWith(AID_PATH)) continue;
      const [, number, part] = /^\[(\d+)\]\.(\w+)$/.exec(column.path.slice(AID_PATH.length - 1)) ?? [];
      if (number === undefined) continue;
      const aid = aids[number] ??= { key: `F${Number(number) + 1}`, name: '', state: null, marker: null };
      if (part === 'state') {
        aid.state = valueOf(column.path, column.words);
        aid.name = aidName(column.label);
      } else if (part === 'marker') {
        aid.marker = valueOf(column.path, column.words);
      }
    }
    return aids.filter((aid) => aid && aid.state);
  }

  // What the file's status, warning and refusal mean, in a player's words.
  function noteOf(result, size) {
    const lines = [];
    const warning = fact(result, 'warnings');
    if (warning !== '') {
      lines.push(WARNINGS[warning] ? { lead: `Warning: ${warning}:`, text: WARNINGS[warning] }
        : { lead: `Warning: ${warning}.`, text: '' });
    }
    if (result.status === 'ignored') lines.push({ text: size === 0 ? EMPTY : TOO_SHORT });
    else if (result.status === 'stopped') lines.push({ text: STOPPED });
    else if (result.status === 'error') {
      const unreadableName = result.readError && result.name.includes('\uFFFD');
      lines.push({ text: (unreadableName ? NAME_UNREADABLE : READ_ERRORS[result.readError])
        ?? REFUSALS[result.refusal] ?? 'The file cannot be read.' });
    } else if (REPORT_ENDS[fact(result, 'report_end')]) lines.push({ text: REPORT_ENDS[fact(result, 'report_end')] });
    return lines;
  }

  // The eight aids of a reported file, F1 to F8, each with its state and the
  // report's "*"; none for a file with no aids.
  function aidsOf(result) {
    const aids = state.aids.map((aid) => ({
      key: aid.key, name: aid.name, state: cellOf(result.record, aid.state),
      marker: aid.marker ? cellOf(result.record, aid.marker) : '',
    }));
    return aids.some((aid) => aid.state !== '') ? aids : [];
  }

  // The text of a page column, for sorting.
  function pageText(result, name) {
    if (name === 'note') return result.note.map((line) => (line.lead ? `${line.lead} ${line.text}` : line.text)).join(' ');
    return result.aids.map((aid) => `${aid.key} ${aid.state}${aid.marker}`).join(' ');
  }

  const cellText = (result, column) => (column.page ? pageText(result, column.name) : cellOf(result.record, column.value));

  function setUpColumns({ header, columns, tracks }) {
    state.header = header;
    state.tracks = tracks;
    state.values = new Map();
    for (const column of columns) {
      if (!state.values.has(column.name)) state.values.set(column.name, valueOf(column.path, column.words));  // the first of a name counts
    }
    const byName = new Map(columns.map((column) => [column.name, column]).reverse());
    const shownColumn = (column, field) => ({
      ...column, value: state.values.get(field.name), label: heading(field.label), time: TIME_KINDS.includes(field.kind),
    });
    state.shown = [];
    for (const column of COLUMNS) {
      if (column.page) state.shown.push(column);
      else if (byName.has(column.name)) state.shown.push(shownColumn(column, byName.get(column.name)));
    }
    if (state.shown.filter((column) => !column.page).length < 3) {
      // A record that is not the one this page knows: show all its columns.
      state.shown = columns.map((column, i) =>
        shownColumn({ name: column.name, min: 8, grow: 1, rank: i, key: i < 3 }, column));
    }
    state.aids = aidsIn(columns);
    $('aid-keys').replaceChildren(...state.aids.map((aid) => {
      const li = document.createElement('li');
      li.textContent = `${aid.key} ${aid.name}`;
      return li;
    }));
    for (const column of state.shown) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.setAttribute('role', 'columnheader');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = column.label;
      button.addEventListener('click', () => sortBy(column));
      th.append(button);
      th.dataset.column = column.name;
      if (!column.key) th.className = 'other';
      tableHead.append(th);
    }
    const more = document.createElement('th');
    more.scope = 'col';
    more.setAttribute('role', 'columnheader');
    more.className = 'more';
    more.dataset.column = 'more';
    more.textContent = 'More';
    tableHead.append(more);
    layOutColumns();
  }

  // ---- the columns' room ------------------------------------------------

  // Which columns the table shows, which wait behind "More facts" and which
  // no file fills, set as a style sheet of the page's own making (cells are
  // never restyled one by one): on a wide screen the columns by rank, as
  // many as the width has room for; on a phone, the cards' key columns.
  const columnSheet = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, columnSheet];
  let laidOut = '';

  // (The table takes the width of the page's content, which is measured
  // even while the Board view hides the table.)
  function layOutColumns(width = document.querySelector('main').clientWidth
      / parseFloat(getComputedStyle(document.documentElement).fontSize)) {
    const present = state.shown.filter((column) => state.filled.has(column.name)
      || (state.results.length === 0 && column.key));
    let placed;
    if (CARDS.matches) {
      placed = new Set(present.filter((column) => column.key));
    } else {
      const byRank = [...present].sort((a, b) => a.rank - b.rank);
      const fit = (room) => {
        const chosen = new Set();
        let used = 0;
        for (const column of byRank) {
          if (used + column.min <= room || column.always) {
            chosen.add(column);
            used += column.min;
          }
        }
        return chosen;
      };
      placed = fit(width);
      if (placed.size < present.length) placed = fit(width - MORE_WIDTH);
    }
    const at = (column) => `[data-column="${CSS.escape(column.name)}"]`;
    const rules = [];
    for (const column of state.shown) {
      if (!present.includes(column)) rules.push(`#files-table ${at(column)} { display: none !important; }`);
    }
    const folded = present.filter((column) => !placed.has(column));
    if (!CARDS.matches) {
      const tracks = present.filter((column) => placed.has(column))
        .map((column) => (column.grow > 0 ? `minmax(${column.min}rem, ${column.grow}fr)` : `${column.min}rem`));
      if (folded.length > 0) tracks.push(`${MORE_WIDTH}rem`);
      else rules.push('#files-table [data-column="more"] { display: none; }');
      rules.push(`#files-table { --columns: ${tracks.join(' ')}; }`);
      for (const column of folded) {
        rules.push(`#files-table thead ${at(column)}, #files-table tbody tr:not(.open) ${at(column)} { display: none; }`,
          `#files-table tbody tr.open ${at(column)} { display: flex; order: 1; grid-column: 1 / -1; }`,
          `#files-table tbody tr.open ${at(column)}:empty { display: none; }`,
          `#files-table tbody tr.open ${at(column)}::before { content: attr(data-label); }`);
      }
    }
    const text = rules.join('\n');
    if (text !== laidOut) {
      columnSheet.replaceSync(text);
      laidOut = text;
    }
    table.dataset.folded = folded.map((column) => column.name).join(' ');
  }

  // A column some file shown has a value in: true when it was empty before.
  function markFilled(result) {
    let changed = false;
    for (const column of state.shown) {
      if (state.filled.has(column.name) || cellText(result, column) === '') continue;
      state.filled.add(column.name);
      changed = true;
    }
    return changed;
  }

  window.addEventListener('resize', () => layOutColumns());
  CARDS.addEventListener('change', () => layOutColumns());
  // Printed, the table takes the width of the paper.
  window.addEventListener('beforeprint', () => layOutColumns(PRINT_WIDTH));
  window.addEventListener('afterprint', () => layOutColumns());

  function appendNote(parent, note) {
    note.forEach((line, i) => {
      if (i > 0) parent.append(' ');
      const p = document.createElement('p');
      if (line.lead) {
        const lead = document.createElement('strong');
        lead.textContent = line.lead;
        p.append(lead, ' ');
      }
      p.append(line.text);
      parent.append(p);
    });
  }

  function appendAids(parent, aids) {
    if (aids.length === 0) return;
    const list = document.createElement('span');
    list.className = 'aids';
    parent.append(list);
    aids.forEach((aid, i) => {
      if (i > 0) list.append(' ');
      const span = document.createElement('span');
      span.className = 'aid';
      span.dataset.state = aid.state;
      span.title = `${aid.key} ${aid.name}: ${AID_STATES[aid.state] ?? aid.state}`
        + (aid.marker ? '; * in the controller log' : '');
      span.textContent = `${aid.key} ${aid.state}`;
      if (aid.marker) {
        const mark = document.createElement('b');
        mark.className = 'mark';
        mark.textContent = aid.marker;
        span.append(mark);
      }
      list.append(span);
    });
  }

  function makeRow(result, position) {
    const tr = document.createElement('tr');
    tr.setAttribute('role', 'row');
    tr.className = 'status-' + result.status + (fact(result, 'warnings') !== '' ? ' warned' : '');
    tr.dataset.file = result.name;
    tr.dataset.status = result.status;
    let others = 0;
    for (const column of state.shown) {
      const td = document.createElement('td');
      td.setAttribute('role', 'cell');
      td.dataset.column = column.name;
      td.dataset.label = column.label;
      if (!column.key || column.time) td.className = `${column.key ? '' : 'other'} ${column.time ? 'time' : ''}`.trim();
      if (column.page && column.name === 'note') {
        appendNote(td, result.note);
      } else if (column.page && column.name === 'aids') {
        appendAids(td, result.aids);
      } else if (column.name === 'file') {
        const link = document.createElement('a');
        link.href = `#report-${position}`;
        link.textContent = cellOf(result.record, column.value);
        td.append(link);
      } else {
        const value = cellOf(result.record, column.value);
        td.textContent = value;
        if (!column.key && value !== '') ++others;
      }
      tr.append(td);
    }
    const more = document.createElement('td');
    more.setAttribute('role', 'cell');
    more.className = 'more';
    more.dataset.column = 'more';
    // On a wide screen the facts without room are behind it; on a phone the
    // card's other facts, and a card without any shows no button.
    if (others === 0) tr.classList.add('no-other');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'more';
    button.setAttribute('aria-expanded', 'false');
    button.setAttribute('aria-label', `More facts for ${result.name}`);
    button.textContent = 'More facts';
    more.append(button);
    tr.append(more);
    return tr;
  }

  function makeReport(result, position) {
    const section = document.createElement('section');
    section.className = 'report status-' + result.status;
    section.id = `report-${position}`;
    const heading = document.createElement('h3');
    heading.textContent = result.name;
    section.append(heading);
    if (result.note.length > 0) {
      const note = document.createElement('div');
      note.className = 'note';
      appendNote(note, result.note);
      section.append(note);
    }
    if (result.status === 'ignored') {
      // The tool prints nothing for such a file; the record's message says why.
      const message = document.createElement('p');
      message.className = 'message';
      message.textContent = fact(result, 'message');
      section.append(message);
    }
    const pre = document.createElement('pre');
    pre.dataset.file = result.name;
    pre.textContent = result.text;
    section.append(pre);
    if (result.classification) section.append(ResultsView.make(result.classification, result.name, { save, boardTable }));
    return section;
  }

  // "More facts" on a card shows the rest of its row.
  tableBody.addEventListener('click', (event) => {
    const button = event.target.closest('button.more');
    if (!button) return;
    const open = button.getAttribute('aria-expanded') !== 'true';
    button.setAttribute('aria-expanded', String(open));
    button.textContent = open ? 'Fewer facts' : 'More facts';
    button.setAttribute('aria-label', `${button.textContent} for ${button.closest('tr').dataset.file}`);
    button.closest('tr').classList.toggle('open', open);
  });

  function sortBy(column) {
    const descending = state.sort && state.sort.column === column ? !state.sort.descending : false;
    state.sort = { column, descending };
    applySort();
  }

  function applySort() {
    for (const th of tableHead.cells) th.removeAttribute('aria-sort');
    if (!state.sort) return;
    const { column, descending } = state.sort;
    const th = tableHead.cells[state.shown.indexOf(column)];
    if (th) th.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
    const order = state.results.map((result, position) => ({ result, position, key: sortKey(cellText(result, column)) }));
    order.sort((a, b) => {
      let c = compareKeys(a.key, b.key);
      if (descending && !a.key.empty && !b.key.empty) c = -c;
      return c || a.position - b.position;
    });
    tableBody.replaceChildren(...order.map(({ result }) => result.row));
  }

  // ---- a run over the files added ---------------------------------------

  const yieldToBrowser = () => (globalThis.scheduler && scheduler.yield
    ? scheduler.yield() : new Promise((resolve) => setTimeout(resolve, 0)));

  function chosenRelease() {
    return Number(document.querySelector('input[name="release"]:checked').value);
  }

  function say(text) { $('status').textContent = text; }

  // A run over the files added: they go to the workers a few at a time, in
  // turn, and their results, put back in the order given, are shown in
  // slices between which the browser gets its turn. Files added later join
  // the run (addFiles); a new run (another release, or the list cleared)
  // reads the whole list again.
  async function readAll() {
    const run = ++state.run;
    const stale = () => run !== state.run;
    const started = performance.now();
    const release = chosenRelease();
    await readerReady;
    if (stale()) return;

    state.results = [];
    state.arrived = new Map();
    state.filled = new Set();
    state.entryOf = new Map();
    state.boardPosted = 0;
    state.budget = new ByteBudget(READ_AHEAD_BYTES);
    state.job = { run, posted: 0, posting: false, turn: 0 };
    tableBody.replaceChildren();
    $('reports').replaceChildren();
    $('save-csv').disabled = true;
    $('save-json').disabled = true;
    layOutColumns();
    clearBoard(state.files.length === 0 ? 'Add files to rank.' : 'Reading the files.');
    state.board.ruleError = null;
    const requirements = $('board-require').value;
    for (const worker of workers) worker.postMessage({ type: 'run', run, release, requirements });
    readPending(started);
  }

  // Hands the files not yet given to the workers to them, and shows the
  // run as busy until every file is shown.
  async function readPending(started) {
    const job = state.job;
    const files = state.files;
    document.body.dataset.state = 'busy';
    $('clear-files').disabled = files.length === 0;
    const progress = $('progress');
    progress.max = Math.max(files.length, 1);
    progress.value = state.results.length;
    $('progress-box').hidden = false;
    const count = files.length - state.results.length;
    say(`Reading ${count} file${count === 1 ? '' : 's'}.`);
    state.finish = () => finishRun(files, started);
    if (state.results.length === files.length) state.finish();
    if (job.posting) return;  // the loop under way takes the new files too
    job.posting = true;
    while (job.posted < files.length && job === state.job) {
      const first = job.posted;
      job.posted = Math.min(files.length, first + POST_FILES);
      const worker = workers[job.turn++ % workers.length];
      worker.postMessage({ type: 'files', run: job.run, first, files: files.slice(first, job.posted) });
      await yieldToBrowser();
    }
    job.posting = false;
  }

  // Adds the files of walks (see walkOf) to the list and their board
  // entries to the board: read at once when a run is under way or done,
  // else with the run that starts when the reader is ready.
  function addWalks(walks) {
    const before = state.boardItems.length;
    for (const walk of walks) {
      state.files.push(...walk.files);
      state.boardItems.push(...walk.files.filter((file) => !walk.hidden.has(file)).map((file) => ({ file })));
      if (walk.skipped.length > 0 || walk.passedOver > 0) state.boardItems.push({ walk });
    }
    if (state.boardItems.length === before && !walks.some((walk) => walk.files.length > 0)) return;
    if (state.job) readPending(performance.now());
    else readAll();
  }
  const addFiles = (files) => addWalks([{ ...walkOf(), files }]);

  // Hands the board's worker the board's items in order, as far as their
  // files are read.
  function postBoardItems() {
    const entries = [];
    const items = state.boardItems;
    for (; state.boardPosted < items.length; ++state.boardPosted) {
      const { file, walk } = items[state.boardPosted];
      if (walk) entries.push(...walk.skipped.map((skip) => ({ skip })));
      else if (state.entryOf.has(file)) entries.push(state.entryOf.get(file).slice().buffer);
      else break;
    }
    const buffers = entries.filter((entry) => entry instanceof ArrayBuffer);
    if (entries.length > 0) BOARD_WORKER.postMessage({ type: 'board-add', run: state.run, entries }, buffers);
  }

  let showing = false;  // whether showArrived is on its way

  const stopped = (reason) => {
    say('The reader stopped: ' + reason);
    document.body.dataset.state = 'failed';
  };
  for (const worker of workers) {
    worker.addEventListener('error', (event) => {
      if (document.body.dataset.state === 'busy') stopped(event.message || 'a worker failed');
    });
    worker.addEventListener('message', (event) => {
      const message = event.data;
      if (message.run !== state.run) return;  // a run that a newer one replaced
      const budget = state.budget;
      if (message.type === 'take') {
        budget.take(message.bytes).then(() => {
          if (budget === state.budget) worker.postMessage({ type: 'granted', run: message.run, ticket: message.ticket });
        });
      } else if (message.type === 'give') {
        budget.give(message.bytes);
      } else if (message.type === 'failed') {
        stopped(message.reason);
      } else if (message.type === 'rules-refused') {
        if (message.run === state.run) state.board.ruleError = message.error;
      } else if (message.type === 'board') {
        showBoard(message);
      } else if (message.type === 'season') {
        season.show(message);
      } else if (message.type === 'results') {
        for (const result of message.results) state.arrived.set(result.position, result);
        if (!showing && state.arrived.has(state.results.length)) {
          showing = true;
          setTimeout(showArrived, 0);
        }
      }
    });
  }

  const jsonText = new TextDecoder();

  // Shows the results that have arrived, in the order given, for SLICE_MS
  // at a time.
  function showArrived() {
    showing = false;
    const sliceStart = performance.now();
    const rows = document.createDocumentFragment();
    const reports = document.createDocumentFragment();
    const files = state.files;
    let refit = false;
    while (state.arrived.has(state.results.length) && performance.now() - sliceStart < SLICE_MS) {
      const position = state.results.length;
      const result = state.arrived.get(position);
      state.arrived.delete(position);
      result.name = files[position].name;
      result.record = JSON.parse(jsonText.decode(result.jsonLine));  // the table's facts, as the file holds them
      result.note = noteOf(result, result.size);
      result.aids = aidsOf(result);
      if (markFilled(result)) refit = true;
      result.row = makeRow(result, position);
      state.entryOf.set(files[position], result.boardEntry);
      delete result.boardEntry;  // the board's worker is given a copy
      state.results.push(result);
      rows.append(result.row);
      reports.append(makeReport(result, position));
    }
    if (refit) layOutColumns();
    tableBody.append(rows);
    $('reports').append(reports);
    // In the order given: the board ranks equal times, and names duplicates, by it.
    postBoardItems();
    $('progress').value = state.results.length;  // the live status speaks only at the start and the end
    if (state.arrived.has(state.results.length)) {
      showing = true;
      setTimeout(showArrived, 0);
    } else if (state.results.length === files.length) {
      state.finish();
    }
  }

  function finishRun(files, started) {
    applySort();
    $('progress-box').hidden = true;
    const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;
    const reported = state.results.filter((r) => r.status === 'reported').length;
    const warned = state.results.filter((r) => fact(r, 'warnings') !== '').length;
    say(files.length === 0 ? 'No file added.'
      : `${count(files.length, 'file')} read: ${reported} reported, ${files.length - reported} not`
        + (warned > 0 ? `; ${count(warned, 'warning')}.` : '.'));
    $('save-csv').disabled = files.length === 0;
    $('save-json').disabled = files.length === 0;
    document.body.dataset.state = 'done';
    postBoardItems();
    state.board.filesRead = state.boardItems.length;
    setTrackChoices();
    rankBoard();
    document.body.dataset.runMs = (performance.now() - started).toFixed(1);
    document.body.dataset.peakHeldBytes = String(state.budget.peak);
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  }

  // ---- the board ----------------------------------------------------------

  // The board of a run is kept by one worker, which the page hands each
  // file's board entry (in the order given) and asks for a ranking by the
  // rules whenever they change; it answers with the sections to show and the
  // bytes of `pitwise --board` as Markdown, HTML and CSV for the same rules.
  const BOARD_WORKER = workers[0];
  const BOARD_FORMS = ['board-markdown', 'board-html', 'board-csv', 'board-bbcode'];

  // The rules as the controls set them: { track: a name or '', release, aids: the bits of the aids allowed }.
  function boardRules() {
    let aids = 0;
    $('board-aids').querySelectorAll('input').forEach((box, i) => { if (box.checked) aids |= 1 << i; });
    return {
      track: $('board-track').value, release: Number($('board-release').value), aids,
      entrants: state.board.entrants, entrantByFolder: $('board-entrant-by-folder').checked,
      title: $('board-title').value, leftOut: Number($('board-left-out').value), fileNames: Number($('board-file-names').value),
    };
  }

  function clearBoard(status) {
    ++state.board.ticket;  // an answer on its way is of no use now
    state.board.filesRead = 0;
    state.board.forms = null;
    for (const id of BOARD_FORMS) $(id).disabled = true;
    $('board-copy').hidden = true;
    $('board-sections').replaceChildren();
    $('board-status').textContent = status;
    document.body.dataset.board = 'none';
    season.rank();  // its rounds' files are read again
  }

  function rankBoard() {
    season.rank();  // the season shares the board's rules
    if (state.board.filesRead === 0) return;
    const ticket = ++state.board.ticket;
    document.body.dataset.board = 'ranking';
    const passedOver = state.boardItems.reduce((sum, { walk }) => sum + (walk?.passedOver ?? 0), 0);
    BOARD_WORKER.postMessage({ type: 'board-rank', run: state.run, ticket, rules: { ...boardRules(), passedOver } });
  }

  let boardTables = 0;  // names the tables' titles

  // A table of the board: its title, headings and cells as the tool writes them.
  function boardTable(section) {
    const part = document.createElement('section');
    part.className = section.left_out ? 'board-table left-out' : 'board-table';
    const title = document.createElement('h3');
    title.textContent = section.title;
    title.id = `board-table-${++boardTables}`;
    const region = document.createElement('div');
    region.className = 'board-region';
    const table = document.createElement('table');
    table.setAttribute('aria-labelledby', title.id);
    const head = table.createTHead().insertRow();
    for (const column of section.columns) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = column.heading;
      if (column.numeric) th.className = 'n';
      head.append(th);
    }
    const body = table.createTBody();
    for (const cells of section.rows) {
      const tr = body.insertRow();
      cells.forEach((cell, i) => {
        const td = tr.insertCell();
        td.textContent = cell;
        td.dataset.label = section.columns[i].heading;
        if (section.columns[i].numeric) td.className = 'n';
      });
    }
    region.append(table);
    part.append(title, region);
    if (section.note !== null) {
      const note = document.createElement('p');
      note.className = 'hint';
      note.textContent = section.note;
      part.append(note);
    }
    return part;
  }

  function showBoard(message) {
    if (message.ticket !== state.board.ticket) return;  // rules changed since it was asked for
    // A rule or the entrants file at fault: the tool's words, and no board.
    const refusal = state.board.ruleError !== null ? `The rules are not used: ${state.board.ruleError}`
      : message.error !== undefined ? `The entrants file is not used: ${message.error}` : null;
    if (refusal !== null) {
      state.board.forms = null;
      for (const id of BOARD_FORMS) $(id).disabled = true;
      $('board-sections').replaceChildren();
      $('board-status').textContent = refusal;
      document.body.dataset.board = 'refused';
      return;
    }
    state.board.forms = { markdown: message.markdown, html: message.html, csv: message.csv, bbcode: message.bbcode };
    const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;
    let laps = 0;
    let tracks = 0;
    let leftOut = 0;
    $('board-sections').replaceChildren(...message.view.map((section) => {
      if (section.paragraph !== undefined) {
        const p = document.createElement('p');
        p.className = 'board-line';
        p.textContent = section.paragraph;
        return p;
      }
      if (section.left_out) leftOut += section.rows.length;
      else {
        ++tracks;
        laps += section.rows.length;
      }
      return boardTable(section);
    }));
    $('board-status').textContent = (laps === 0 ? 'No lap ranked' : `${count(laps, 'lap')} ranked on ${count(tracks, 'track')}`)
      + (leftOut === 0 ? '; no file left out.' : `; ${count(leftOut, 'file')} left out.`);
    for (const id of BOARD_FORMS) $(id).disabled = false;
    document.body.dataset.board = 'ranked';  // by the rules the controls show
  }

  // The Track list: the tracks of the hotlaps read (the board ranks only
  // hotlaps), in the game's order; a track chosen stays chosen while a
  // hotlap of it is in the list.
  function setTrackChoices() {
    const select = $('board-track');
    const loaded = new Set(state.results.filter((result) => fact(result, 'kind') === 'hotlap')
      .map((result) => fact(result, 'track')));
    const names = state.tracks.filter((name) => loaded.has(name));
    const chosen = names.includes(select.value) ? select.value : '';
    const option = (value, text) => {
      const made = document.createElement('option');
      made.value = value;
      made.textContent = text;
      return made;
    };
    select.replaceChildren(option('', 'any track'), ...names.map((name) => option(name, name)));
    select.value = chosen;
  }

  function setUpBoard() {
    const noAids = $('board-no-aids');
    const boxes = state.aids.map((aid) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.value = aid.key;
      label.append(box, ` ${aid.key} ${aid.name}`);
      $('board-aids').append(label, ' ');
      return box;
    });
    // The board's Aids column names the aids by key.
    $('board-key').textContent = 'Aids: ' + state.aids.map((aid) => `${aid.key} ${aid.name}`).join(', ') + '.';
    for (const box of boxes) box.addEventListener('change', () => { noAids.checked = boxes.every((b) => !b.checked); });
    noAids.addEventListener('change', () => {
      for (const box of boxes) box.checked = !noAids.checked;
    });
    $('board-rules').addEventListener('change', rankBoard);
    $('board-layout').addEventListener('change', rankBoard);
    // A file's rules are checked as it is read: other rules read the files again.
    $('board-require').addEventListener('change', () => { if (state.files.length > 0) readAll(); });
    $('board-title').addEventListener('input', rankBoard);
    $('board-entrants').addEventListener('change', async () => {
      const file = $('board-entrants').files[0];
      if (!file) return;
      state.board.entrants = await file.text();
      $('board-entrants-status').textContent = `Entrants from ${file.name}.`;
      $('board-entrants-clear').disabled = false;
      rankBoard();
    });
    $('board-entrants-clear').addEventListener('click', () => {
      state.board.entrants = null;
      $('board-entrants').value = '';
      $('board-entrants-status').textContent = 'Every driver is an entrant.';
      $('board-entrants-clear').disabled = true;
      rankBoard();
    });
  }

  // Copy as Markdown: to the clipboard, or, where the browser will not let
  // the page write to it, into a box to copy from.
  $('board-markdown').addEventListener('click', async () => {
    const markdown = new TextDecoder().decode(state.board.forms.markdown);
    try {
      await navigator.clipboard.writeText(markdown);
      $('board-copy').hidden = true;
      $('board-status').textContent = 'The board is copied as Markdown.';
    } catch {
      const box = $('board-copy');
      box.value = markdown;
      box.hidden = false;
      box.select();
      $('board-status').textContent = 'The browser did not let the page copy: the board\'s Markdown is in the box below.';
    }
  });
  $('board-html').addEventListener('click', () => save([state.board.forms.html], 'board.html', 'text/html'));
  $('board-csv').addEventListener('click', () => save([state.board.forms.csv], 'board.csv', 'text/csv'));
  $('board-bbcode').addEventListener('click', () => save([state.board.forms.bbcode], 'board.txt', 'text/plain'));

  // ---- the season ---------------------------------------------------------

  // Ranked by the board's worker, from the entries the page keeps of its files.
  const season = SeasonView.create({
    addWalks,
    removeWalk(walk) {
      const gone = new Set(walk.files);
      state.files = state.files.filter((file) => !gone.has(file));
      state.boardItems = state.boardItems.filter((item) => item.walk !== walk && !gone.has(item.file));
      readAll();
    },
    read: () => document.body.dataset.state === 'done' && state.results.length === state.files.length,
    entryOf: (file) => state.entryOf.get(file),
    ruleError: () => state.board.ruleError,
    boardRules,
    run: () => state.run,
    post: (message) => BOARD_WORKER.postMessage(message),
    save,
  });

  // ---- the views --------------------------------------------------------

  const tabs = [$('files-tab'), $('board-tab'), $('season-tab')];
  function showView(chosen) {
    for (const tab of tabs) {
      const open = tab === chosen;
      tab.setAttribute('aria-selected', String(open));
      tab.tabIndex = open ? 0 : -1;
      $(tab.getAttribute('aria-controls')).hidden = !open;
    }
  }
  tabs.forEach((tab, i) => {
    tab.addEventListener('click', () => showView(tab));
    tab.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      const next = tabs[(i + step + tabs.length) % tabs.length];
      showView(next);
      next.focus();
    });
  });

  // ---- saving -----------------------------------------------------------

  function save(chunks, fileName, type) {
    const url = URL.createObjectURL(new Blob(chunks, { type }));
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  // In the order the files were given, as `pitwise --csv` and `--json` write them.
  $('save-csv').addEventListener('click', () =>
    save([state.header, ...state.results.map((r) => r.csvRow)], 'pitwise.csv', 'text/csv'));
  $('save-json').addEventListener('click', () =>
    save(state.results.map((r) => r.jsonLine), 'pitwise.jsonl', 'application/jsonl'));

  // ---- input ------------------------------------------------------------

  // A file under the name the page shows and the reader quotes: its path
  // from the folder added or dropped ("season/round-1/a.gp3"), which the
  // tool's own run from that folder's parent would give too.
  const named = (file, name) => (file.name === name ? file
    : new File([file], name, { type: file.type, lastModified: file.lastModified }));
  // A stand-in for a file found that the browser would not open: the reader
  // words its refusal from the browser's error.
  const unopened = (name, error) => ({ name, error: { name: error?.name ?? '', message: error?.message ?? String(error) } });
  const byPath = (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0);

  // What the walk of a folder finds, as the command line's walks of it take
  // it: `files`, its .gp3 files in order, which `pitwise -r` reads, and for
  // the board's walk (`pitwise --board -r`) `hidden`, those of them it
  // passes over (a hidden name on their path below the folder: the topmost
  // of each path counted once, as the walk does not enter it, `passedOver`),
  // and `skipped`, the paths of the other files, which it leaves out. The
  // entries of each folder come in the order of their names, subfolders in
  // place.
  const walkOf = () => ({ files: [], hidden: new Set(), skipped: [], passedOver: 0 });
  // Whether an entry named `name` is passed over by the board's walk, in a
  // folder that is (`under`) or not.
  function passedOver(walk, name, under) {
    if (under || !HIDDEN_NAME.test(name)) return under;
    ++walk.passedOver;
    return true;
  }
  function keep(walk, file, hidden) {
    walk.files.push(file);
    if (hidden) walk.hidden.add(file);
  }

  // The walk of a folder dropped, as a handle (the File System Access API,
  // which works on a page opened from disk).
  async function filesInHandle(folder, path, walk, under = false) {
    let entries;
    try {
      entries = [];
      for await (const entry of folder.values()) entries.push(entry);
    } catch (error) {
      keep(walk, unopened(path, error), under);
      return;
    }
    entries.sort(byPath);
    for (const entry of entries) {
      const name = `${path}/${entry.name}`;
      const hidden = passedOver(walk, entry.name, under);
      if (entry.kind === 'directory') await filesInHandle(entry, name, walk, hidden);
      else if (GP3_NAME.test(entry.name)) {
        try {
          keep(walk, named(await entry.getFile(), name), hidden);
        } catch (error) {
          keep(walk, unopened(name, error), hidden);
        }
      } else if (!hidden) walk.skipped.push(name);
    }
  }

  // The same for a folder as an entry (the older API of other browsers).
  async function filesInEntry(folder, walk, under = false) {
    const pathOf = (entry) => entry.fullPath.replace(/^\//, '');
    let entries = [];
    try {
      const reader = folder.createReader();
      for (let batch; (batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject))).length > 0;) {
        entries.push(...batch);
      }
    } catch (error) {
      keep(walk, unopened(pathOf(folder), error), under);
      return;
    }
    entries.sort(byPath);
    for (const entry of entries) {
      const hidden = passedOver(walk, entry.name, under);
      if (entry.isDirectory) await filesInEntry(entry, walk, hidden);
      else if (GP3_NAME.test(entry.name)) {
        try {
          keep(walk, named(await new Promise((resolve, reject) => entry.file(resolve, reject)), pathOf(entry)), hidden);
        } catch (error) {
          keep(walk, unopened(pathOf(entry), error), hidden);
        }
      } else if (!hidden) walk.skipped.push(pathOf(entry));
    }
  }

  // The walk of the files a folder picker gives (their paths from the
  // folder's parent): the browser lists no empty folder.
  function pickedWalk(list) {
    const walk = walkOf();
    const passed = new Set();  // the paths of the topmost hidden entries
    const components = (file) => (file.webkitRelativePath || file.name).split('/');
    const picked = list.map((file) => ({ file, parts: components(file) }));
    picked.sort((a, b) => {
      for (let i = 0; i < Math.min(a.parts.length, b.parts.length); ++i) {
        if (a.parts[i] !== b.parts[i]) return a.parts[i] < b.parts[i] ? -1 : 1;
      }
      return a.parts.length - b.parts.length;
    });
    for (const { file, parts } of picked) {
      const path = parts.join('/');
      const at = parts.findIndex((part, i) => i > 0 && HIDDEN_NAME.test(part));
      if (at >= 0) passed.add(parts.slice(0, at + 1).join('/'));
      if (GP3_NAME.test(file.name)) keep(walk, named(file, path), at >= 0);
      else if (at < 0) walk.skipped.push(path);
    }
    walk.passedOver = passed.size;
    return walk;
  }

  // What a drop holds, taken at once: the browser empties it when the event ends.
  const dropItems = (transfer) => [...transfer.items].filter((item) => item.kind === 'file').map((item) => ({
    handle: item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null,
    entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
    file: item.getAsFile(),
  }));

  // The walk of a folder of a drop, into `walk`; false for an item that is no folder.
  async function folderDropped({ handle, entry }, walk) {
    const held = await handle;
    if (held && held.kind === 'directory') await filesInHandle(held, held.name, walk);
    else if (!held && entry && entry.isDirectory) await filesInEntry(entry, walk);
    else return false;
    return true;
  }

  // The walks of a drop, in order: each file dropped, whatever its name,
  // and each folder dropped.
  async function droppedWalks(transfer) {
    const items = dropItems(transfer);
    if (items.length === 0) return [{ ...walkOf(), files: [...transfer.files] }];
    const walks = [];
    for (const item of items) {
      const walk = walkOf();
      if (!(await folderDropped(item, walk)) && item.file) walk.files.push(item.file);
      walks.push(walk);
    }
    return walks;
  }

  // The folders of a drop on the Season view, each a round: { folder, walk };
  // `loose`, the count of the items that are no folder.
  async function droppedRounds(transfer) {
    const rounds = [];
    let loose = 0;
    for (const item of dropItems(transfer)) {
      const walk = walkOf();
      const name = item.entry?.name ?? item.file?.name ?? '';
      if (await folderDropped(item, walk)) rounds.push({ folder: (await item.handle)?.name ?? name, walk });
      else ++loose;
    }
    return { rounds, loose };
  }

  function added(walks, from) {
    if (walks.every((walk) => walk.files.length === 0)) say(`No GP3 file in ${from}.`);
    addWalks(walks);
  }

  $('file-input').addEventListener('change', (event) => {
    addFiles([...event.target.files]);
    event.target.value = '';  // the same files may be added again
  });
  $('folder-input').addEventListener('change', (event) => {
    added([pickedWalk([...event.target.files])], 'the folder');
    event.target.value = '';
  });
  // A season's round: the folder picked, named as the folder is.
  $('season-folder-input').addEventListener('change', (event) => {
    const list = [...event.target.files];
    event.target.value = '';
    if (list.length === 0) {
      $('season-status').textContent = 'The browser gave no file of that folder: a round is a folder of hotlaps.';
      return;
    }
    season.addRounds([{ folder: list[0].webkitRelativePath.split('/')[0] || list[0].name, walk: pickedWalk(list) }]);
  });
  $('clear-files').addEventListener('click', () => {
    state.files = [];
    state.boardItems = [];
    season.clear();
    readAll();
  });
  for (const radio of document.querySelectorAll('input[name="release"]')) {
    radio.addEventListener('change', () => { if (state.files.length > 0) readAll(); });
  }

  // Files and folders may be dropped anywhere on the page, which shows that
  // it takes them while they are dragged over it.
  let dragDepth = 0;
  const dragging = (on) => document.body.classList.toggle('dragging', on);
  const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
  document.addEventListener('dragenter', (event) => {
    if (!carriesFiles(event)) return;
    ++dragDepth;
    dragging(true);
  });
  document.addEventListener('dragleave', () => {
    if (dragDepth > 0 && --dragDepth === 0) dragging(false);
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();  // else the browser would open a file dropped
    if (event.dataTransfer) event.dataTransfer.dropEffect = carriesFiles(event) ? 'copy' : 'none';
  });
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    dragDepth = 0;
    dragging(false);
    if (!event.dataTransfer) return;
    added(await droppedWalks(event.dataTransfer), 'what was dropped');
  });
  // A drop on the Season view: its folders are rounds, and nothing joins the files otherwise.
  $('season-drop').addEventListener('drop', async (event) => {
    event.preventDefault();
    event.stopPropagation();
    dragDepth = 0;
    dragging(false);
    if (!event.dataTransfer) return;
    const { rounds, loose } = await droppedRounds(event.dataTransfer);
    season.addRounds(rounds, loose);
  });
  // On a phone the key to the table starts folded, one tap away.
  if (window.matchMedia('(max-width: 47.99rem)').matches) $('legend').open = false;

  readerReady.then((ready) => {
    setUpColumns(ready);
    setUpBoard(ready);
    say('Ready: add or drop GP3 files or folders.');
    document.body.dataset.readers = String(workers.length);
    document.body.dataset.state = 'ready';
  }, (error) => say('The reader could not start: ' + error));
})();
