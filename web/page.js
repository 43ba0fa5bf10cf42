// The page's script: hands the chosen files to the reader, which runs in a
// worker (reader_worker.js: the tool's own C++ compiled to WebAssembly), and
// shows what it returns: the table of files, each file's report, and the
// board, the organiser's ranking of the hotlaps. Everything a file holds
// reaches the page through textContent only; the board's HTML is offered as
// a download, never shown here.
'use strict';
(() => {
  const SLICE_MS = 12;       // work between two yields to the browser
  const POST_FILES = 16;     // files handed to a worker at once (each costs the page a look at the file)
  const WORKERS = Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));
  const READ_AHEAD_BYTES = 64 * 1024 * 1024;  // whole files held at once by all workers (one alone may pass it)

  // The table's columns, left to right: the CSV's column of that name, or
  // one the page makes ("note", "aids"); a column the CSV lacks is left out.
  // A CSV column's heading, its place in a row and whether it holds a time
  // come from the reader's list of the CSV's columns (the field list). On a
  // phone each file is a card of the key columns; the others show on a tap
  // ("More facts"). `width`: the track on a wide screen, in rem, fixed so
  // that a long cell wraps instead of pushing the lap times out of sight;
  // the two message columns stay narrow until a file has something to say.
  const COLUMNS = [
    { name: 'file', width: 12, key: true },
    { name: 'status', width: 7, key: true },
    { name: 'note', label: 'What it means', width: 14, key: true, page: true },
    { name: 'message', width: 12, key: true },
    { name: 'driver', width: 9.5, key: true },
    { name: 'track', width: 9.5, key: true },
    { name: 'lap_time', width: 6.5, key: true },
    { name: 'fastest_lap_time', width: 6.5, key: true },
    { name: 'aids', label: 'Driver aids', width: 18.5, key: true, page: true },
    { name: 'kind', width: 7 },
    { name: 'release', width: 5.5 },
    { name: 'session', width: 9 },
    { name: 'level', width: 5.5 },
    { name: 'team', width: 9 },
    { name: 'qualifying_time', width: 7.5 },
    { name: 'race_time', width: 8.5 },
    { name: 'race_position', width: 6 },
    { name: 'warnings', width: 8.5 },
  ];
  const QUIET_WIDTH = 6.5;
  const TIME_KINDS = ['lap time', 'race time'];
  // The driver aids' columns: their JSON paths are controller.aids[i].state
  // and controller.aids[i].marker (the report's "*"), i from 0 for F1.
  const AID_PATH = 'controller.aids[';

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
    cannot_open: 'The file cannot be read: it may have been moved, renamed or changed since you chose it. '
      + 'Choose it again.',
    cannot_read: 'The file cannot be read: it may have been moved, renamed or changed since you chose it. '
      + 'Choose it again.',
    truncated: 'This file is cut short: it holds too little game data to be read. Copy it again from the '
      + 'game\'s folder.',
    corrupt_packed_data: 'This file is damaged: its packed game data does not unpack, most often after a copy '
      + 'or download that was cut short. Fetch the file again.',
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
    files: [],
    results: [],        // per file shown: { name, size, text, status, csvRow, jsonLine, refusal, csv, note, aids, row }
    arrived: new Map(), // results from the workers not yet shown, by their file's place
    budget: null,       // the run's ByteBudget
    finish: null,       // ends the current run once every file is shown
    header: null,       // the CSV header's bytes
    csvIndex: new Map(),  // the CSV's column names, to their place in a row
    shown: [],          // the table's columns: { name, label, key, index, time }
    aids: [],           // the aids, F1 first: { key, name, state, marker } (state, marker: places in a row)
    spoken: false,      // whether a file of this run has a note or a message
    sort: null,         // { column, descending }
    board: { ticket: 0, filesRead: 0, forms: null },  // the last ranking asked for, and the forms of the one shown
    run: 0,             // counts runs, so a newer run stops an older one
  };

  const table = $('files-table');
  const tableHead = table.tHead.rows[0];
  const tableBody = table.tBodies[0];

  // A cell of the file's CSV row by column name, or by its place ('' when the CSV has no such column).
  const csvCell = (result, name) => result.csv[state.csvIndex.get(name)] ?? '';
  const csvAt = (result, index) => result.csv[index] ?? '';

  // A heading from the field list's label ("lap time"): "Lap time".
  const heading = (label) => label.charAt(0).toUpperCase() + label.slice(1);
  // An aid's name from its label ("auto brake"): "Auto Brake".
  const aidName = (label) => label.replace(/(^|\s)\S/g, (first) => first.toUpperCase());

  // The aids from the field list's columns, by their JSON paths, F1 first.
  function aidsIn(columns) {
    const aids = [];
    columns.forEach((column, index) => {
      if (!column.path.startsWith(AID_PATH)) return;
      const [, number, part] = /^\[(\d+)\]\.(\w+)$/.exec(column.path.slice(AID_PATH.length - 1)) ?? [];
      if (number === undefined) return;
      const aid = aids[number] ??= { key: `F${Number(number) + 1}`, name: '', state: -1, marker: -1 };
      if (part === 'state') {
        aid.state = index;
        aid.name = aidName(column.label);
      } else if (part === 'marker') {
        aid.marker = index;
      }
    });
    return aids.filter((aid) => aid && aid.state >= 0);
  }

  // What the file's status, warning and refusal mean, in a player's words.
  function noteOf(result, size) {
    const lines = [];
    const warning = csvCell(result, 'warnings');
    if (warning !== '') {
      lines.push(WARNINGS[warning] ? { lead: `Warning: ${warning}:`, text: WARNINGS[warning] }
        : { lead: `Warning: ${warning}.`, text: '' });
    }
    if (result.status === 'ignored') lines.push({ text: size === 0 ? EMPTY : TOO_SHORT });
    else if (result.status === 'stopped') lines.push({ text: STOPPED });
    else if (result.status === 'error') lines.push({ text: REFUSALS[result.refusal] ?? 'The file cannot be read.' });
    else if (REPORT_ENDS[csvCell(result, 'report_end')]) lines.push({ text: REPORT_ENDS[csvCell(result, 'report_end')] });
    return lines;
  }

  // The eight aids of a reported file, F1 to F8, each with its state and the
  // report's "*"; none for a file with no aids.
  function aidsOf(result) {
    const aids = state.aids.map((aid) => ({
      key: aid.key, name: aid.name, state: csvAt(result, aid.state), marker: csvAt(result, aid.marker),
    }));
    return aids.some((aid) => aid.state !== '') ? aids : [];
  }

  // The text of a page column, for sorting.
  function pageText(result, name) {
    if (name === 'note') return result.note.map((line) => (line.lead ? `${line.lead} ${line.text}` : line.text)).join(' ');
    return result.aids.map((aid) => `${aid.key} ${aid.state}${aid.marker}`).join(' ');
  }

  const cellText = (result, column) => (column.page ? pageText(result, column.name) : csvAt(result, column.index));

  function setUpColumns({ header, columns }) {
    state.header = header;
    state.csvIndex = new Map(columns.map((column, i) => [column.name, i]).reverse());  // the first of a name counts
    const shownColumn = (column, index) => ({
      ...column, index, label: heading(columns[index].label), time: TIME_KINDS.includes(columns[index].kind),
    });
    state.shown = [];
    for (const column of COLUMNS) {
      if (column.page) state.shown.push(column);
      else if (state.csvIndex.has(column.name)) state.shown.push(shownColumn(column, state.csvIndex.get(column.name)));
    }
    if (state.shown.filter((column) => !column.page).length < 3) {
      // A CSV that is not the one this page knows: show all its columns.
      state.shown = columns.map((column, i) => shownColumn({ name: column.name, width: 8, key: i < 3 }, i));
    }
    state.aids = aidsIn(columns);
    $('aid-keys').replaceChildren(...state.aids.map((aid) => {
      const li = document.createElement('li');
      li.textContent = `${aid.key} ${aid.name}`;
      return li;
    }));
    fitColumns(false);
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
  }

  // A wide screen lays the rows out on these tracks (a phone ignores them).
  function fitColumns(spoken) {
    state.spoken = spoken;
    const widths = state.shown.map((column) =>
      (!spoken && (column.name === 'note' || column.name === 'message') ? QUIET_WIDTH : column.width));
    table.style.setProperty('--columns', widths.map((width) => `${width}rem`).join(' '));
    table.style.setProperty('--table-width', `${widths.reduce((sum, width) => sum + width, 0)}rem`);
  }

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
    tr.className = 'status-' + result.status + (csvCell(result, 'warnings') !== '' ? ' warned' : '');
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
        link.textContent = csvAt(result, column.index);
        td.append(link);
      } else {
        const value = csvAt(result, column.index);
        td.textContent = value;
        if (!column.key && value !== '') ++others;
      }
      tr.append(td);
    }
    const more = document.createElement('td');
    more.setAttribute('role', 'cell');
    more.className = 'more';
    more.dataset.column = 'more';
    if (others > 0) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'more';
      button.setAttribute('aria-expanded', 'false');
      button.textContent = 'More facts';
      more.append(button);
    }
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
      message.textContent = csvCell(result, 'message');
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

  // ---- a run over the chosen files --------------------------------------

  const yieldToBrowser = () => (globalThis.scheduler && scheduler.yield
    ? scheduler.yield() : new Promise((resolve) => setTimeout(resolve, 0)));

  function chosenRelease() {
    return Number(document.querySelector('input[name="release"]:checked').value);
  }

  function say(text) { $('status').textContent = text; }

  // A run over the chosen files: they go to the workers a few at a time, in
  // turn, and their results, put back in the order given, are shown in
  // slices between which the browser gets its turn.
  async function readAll() {
    const run = ++state.run;
    const stale = () => run !== state.run;
    const started = performance.now();
    const files = state.files;
    const release = chosenRelease();
    await readerReady;
    if (stale()) return;

    state.results = [];
    state.arrived = new Map();
    state.budget = new ByteBudget(READ_AHEAD_BYTES);
    if (state.spoken) fitColumns(false);
    tableBody.replaceChildren();
    $('reports').replaceChildren();
    $('save-csv').disabled = true;
    $('save-json').disabled = true;
    clearBoard(files.length === 0 ? 'Choose files to rank.' : 'Reading the files.');
    document.body.dataset.state = 'busy';
    const progress = $('progress');
    progress.max = Math.max(files.length, 1);
    progress.value = 0;
    $('progress-box').hidden = false;
    say(`Reading ${files.length} file${files.length === 1 ? '' : 's'}.`);
    state.finish = () => finishRun(files, started);

    for (const worker of workers) worker.postMessage({ type: 'run', run, release });
    if (files.length === 0) state.finish();
    for (let first = 0; first < files.length; first += POST_FILES) {
      const worker = workers[(first / POST_FILES) % workers.length];
      worker.postMessage({ type: 'files', run, first, files: files.slice(first, first + POST_FILES) });
      await yieldToBrowser();
      if (stale()) return;
    }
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
      } else if (message.type === 'board') {
        showBoard(message);
      } else if (message.type === 'results') {
        for (const result of message.results) state.arrived.set(result.position, result);
        if (!showing && state.arrived.has(state.results.length)) {
          showing = true;
          setTimeout(showArrived, 0);
        }
      }
    });
  }

  // Shows the results that have arrived, in the order given, for SLICE_MS
  // at a time.
  function showArrived() {
    showing = false;
    const sliceStart = performance.now();
    const rows = document.createDocumentFragment();
    const reports = document.createDocumentFragment();
    const files = state.files;
    const entries = [];
    while (state.arrived.has(state.results.length) && performance.now() - sliceStart < SLICE_MS) {
      const position = state.results.length;
      const result = state.arrived.get(position);
      state.arrived.delete(position);
      result.name = files[position].name;
      result.note = noteOf(result, result.size);
      result.aids = aidsOf(result);
      if (!state.spoken && (result.note.length > 0 || csvCell(result, 'message') !== '')) fitColumns(true);
      result.row = makeRow(result, position);
      entries.push(result.boardEntry.buffer);
      delete result.boardEntry;  // the board's worker keeps it
      state.results.push(result);
      rows.append(result.row);
      reports.append(makeReport(result, position));
    }
    tableBody.append(rows);
    $('reports').append(reports);
    // In the order given: the board ranks equal times, and names duplicates, by it.
    if (entries.length > 0) BOARD_WORKER.postMessage({ type: 'board-add', run: state.run, entries }, entries);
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
    const warned = state.results.filter((r) => csvCell(r, 'warnings') !== '').length;
    say(files.length === 0 ? 'No file chosen.'
      : `${count(files.length, 'file')} read: ${reported} reported, ${files.length - reported} not`
        + (warned > 0 ? `; ${count(warned, 'warning')}.` : '.'));
    $('save-csv').disabled = files.length === 0;
    $('save-json').disabled = files.length === 0;
    document.body.dataset.state = 'done';
    state.board.filesRead = files.length;
    rankBoard();
    document.body.dataset.runMs = (performance.now() - started).toFixed(1);
    document.body.dataset.peakHeldBytes = String(state.budget.peak);
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  }

  function choose(fileList) {
    state.files = Array.from(fileList);
    readAll();
  }

  // ---- the board ----------------------------------------------------------

  // The board of a run is kept by one worker, which the page hands each
  // file's board entry (in the order given) and asks for a ranking by the
  // rules whenever they change; it answers with the sections to show and the
  // bytes of `pitwise --board` as Markdown, HTML and CSV for the same rules.
  const BOARD_WORKER = workers[0];

  // The rules as the controls set them: { track: a name or '', release, aids: the bits of the aids allowed }.
  function boardRules() {
    let aids = 0;
    $('board-aids').querySelectorAll('input').forEach((box, i) => { if (box.checked) aids |= 1 << i; });
    return { track: $('board-track').value, release: Number($('board-release').value), aids };
  }

  function clearBoard(status) {
    ++state.board.ticket;  // an answer on its way is of no use now
    state.board.filesRead = 0;
    state.board.forms = null;
    for (const id of ['board-markdown', 'board-html', 'board-csv']) $(id).disabled = true;
    $('board-copy').hidden = true;
    $('board-sections').replaceChildren();
    $('board-status').textContent = status;
    document.body.dataset.board = 'none';
  }

  function rankBoard() {
    if (state.board.filesRead === 0) return;
    const ticket = ++state.board.ticket;
    document.body.dataset.board = 'ranking';
    BOARD_WORKER.postMessage({ type: 'board-rank', run: state.run, ticket, rules: boardRules() });
  }

  // A table of the board: its title, headings and cells as the tool writes them.
  function boardTable(section) {
    const part = document.createElement('section');
    part.className = section.left_out ? 'board-table left-out' : 'board-table';
    const title = document.createElement('h3');
    title.textContent = section.title;
    const region = document.createElement('div');
    region.className = 'board-scroll';
    const table = document.createElement('table');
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
    state.board.forms = { markdown: message.markdown, html: message.html, csv: message.csv };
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
    for (const id of ['board-markdown', 'board-html', 'board-csv']) $(id).disabled = false;
    document.body.dataset.board = 'ranked';  // by the rules the controls show
  }

  function setUpBoard({ tracks }) {
    const track = $('board-track');
    for (const name of tracks) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      track.append(option);
    }
    const noAids = $('board-no-aids');
    const boxes = state.aids.map((aid) => {
      const label = document.createElement('label');
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = true;
      box.value = aid.key;
      label.title = aid.name;
      label.append(box, ` ${aid.key}`);
      $('board-aids').append(label, ' ');
      return box;
    });
    for (const box of boxes) box.addEventListener('change', () => { noAids.checked = boxes.every((b) => !b.checked); });
    noAids.addEventListener('change', () => {
      for (const box of boxes) box.checked = !noAids.checked;
    });
    $('board-rules').addEventListener('change', rankBoard);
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

  // ---- the views --------------------------------------------------------

  const tabs = [$('files-tab'), $('board-tab')];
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

  $('file-input').addEventListener('change', (event) => choose(event.target.files));
  for (const radio of document.querySelectorAll('input[name="release"]')) {
    radio.addEventListener('change', () => { if (state.files.length > 0) readAll(); });
  }

  const dropZone = $('drop-zone');
  // A file dropped anywhere else must not make the browser open it.
  for (const type of ['dragover', 'drop']) window.addEventListener(type, (event) => event.preventDefault());
  dropZone.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dropZone.classList.add('dragging');
  });
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('dragging'));
  dropZone.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('dragging');
    if (event.dataTransfer.files.length > 0) choose(event.dataTransfer.files);
  });

  // On a phone the key to the table starts folded, one tap away.
  if (window.matchMedia('(max-width: 47.99rem)').matches) $('legend').open = false;

  readerReady.then((ready) => {
    setUpColumns(ready);
    setUpBoard(ready);
    say('Ready: choose or drop GP3 files.');
    document.body.dataset.readers = String(workers.length);
    document.body.dataset.state = 'ready';
  }, (error) => say('The reader could not start: ' + error));
})();
