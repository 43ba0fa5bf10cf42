// The page's script: hands each chosen file to the reader (the tool's own
// C++ compiled to WebAssembly, see pitwise_web.cpp) and shows what it returns.
// Everything a file holds reaches the page through textContent only.
'use strict';
(() => {
  const HEAD_BYTES = 32;     // the header the reader judges before the body is read
  const SLICE_MS = 12;       // work between two yields to the browser
  const READ_AHEAD = 32;     // files being read at once: each read of a blob waits on the browser
  const READ_AHEAD_BYTES = 64 * 1024 * 1024;  // and at most this much of them held in memory
  const FIELD = { text: 0, status: 1, csvRow: 2, jsonLine: 3, csvHeader: 4 };
  // The columns the table shows, when the CSV has them; else it shows all.
  const SHOWN_COLUMNS = [
    'file', 'status', 'message', 'release', 'kind', 'track', 'session', 'driver', 'lap_time',
    'fastest_lap', 'qualifying_time', 'race_time', 'race_pos', 'aids', 'warnings', 'level', 'team',
  ];
  // The eight driver aids' CSV columns, F1 to F8; each has a "_marker" column
  // beside it ("*" when the controller log shows the aid not in effect).
  const AID_COLUMNS = [
    'auto_brake', 'auto_gear', 'spin_recovery', 'indestructible',
    'best_line', 'best_gear', 'throttle_help', 'steering_help',
  ];

  const utf8 = new TextDecoder('utf-8');  // drops a leading byte-order mark
  const encoder = new TextEncoder();
  const $ = (id) => document.getElementById(id);

  // ---- the reader -------------------------------------------------------

  class Reader {
    constructor(module) { this.m = module; }

    // Copies bytes into the wasm heap for the length of `use`.
    withHeapBytes(bytes, use) {
      const pointer = this.m._malloc(Math.max(bytes.length, 1));
      if (pointer === 0) throw new Error('out of memory');
      try {
        this.m.HEAPU8.set(bytes, pointer);
        return use(pointer);
      } finally {
        this.m._free(pointer);
      }
    }

    fieldBytes(field) {
      const pointer = this.m._pw_result(field);
      const size = this.m._pw_result_size(field);
      return this.m.HEAPU8.slice(pointer, pointer + size);  // a copy: the heap may move
    }

    result() {
      return {
        text: utf8.decode(this.fieldBytes(FIELD.text)),
        status: utf8.decode(this.fieldBytes(FIELD.status)),
        csvRow: this.fieldBytes(FIELD.csvRow),
        jsonLine: this.fieldBytes(FIELD.jsonLine),
      };
    }

    csvHeader() { return this.fieldBytes(FIELD.csvHeader); }

    // True when the head settles the file (the results are then ready).
    readHead(head, fileSize, name) {
      return this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(head, (headPointer) =>
          this.m._pw_read_head(headPointer, head.length, fileSize, namePointer, name.length) !== 0));
    }

    readFile(bytes, name, release) {
      this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(bytes, (pointer) =>
          this.m._pw_read_file(pointer, bytes.length, namePointer, name.length, release)));
    }

    readFailed(name, reason) {
      const reasonBytes = encoder.encode(reason);
      this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(reasonBytes, (reasonPointer) =>
          this.m._pw_read_failed(namePointer, name.length, reasonPointer, reasonBytes.length)));
    }
  }

  const readerReady = (() => {
    const base64 = $('reader-wasm').textContent.trim();
    const binary = atob(base64);
    const wasm = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) wasm[i] = binary.charCodeAt(i);
    // With the bytes given, the loader compiles them and fetches nothing.
    return createPitwiseReader({ wasmBinary: wasm }).then((module) => new Reader(module));
  })();

  // One file, read the way the tool reads it: the head first, the rest only
  // when the head does not settle it (a file over 64 MiB is never loaded).
  async function readOneFile(reader, file, release) {
    const name = encoder.encode(file.name);
    try {
      const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
      if (reader.readHead(head, file.size, name)) return reader.result();
      const bytes = new Uint8Array(await file.arrayBuffer());
      reader.readFile(bytes, name, release);
    } catch (error) {
      reader.readFailed(name, error && error.message ? error.message : String(error));
    }
    return reader.result();
  }

  // ---- CSV --------------------------------------------------------------

  // The fields of one RFC 4180 record (the row's line end included or not).
  function parseCsvRecord(text) {
    const fields = [];
    let field = '';
    let quoted = false;
    for (let i = 0; i < text.length; ++i) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; }
        else if (c === '"') quoted = false;
        else field += c;
      } else if (c === '"') {
        quoted = true;
      } else if (c === ',') {
        fields.push(field);
        field = '';
      } else if (c === '\r' || c === '\n') {
        break;
      } else {
        field += c;
      }
    }
    fields.push(field);
    return fields;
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
    return a.s.localeCompare(b.s, undefined, { numeric: true, sensitivity: 'base' });
  }

  // ---- the page's state -------------------------------------------------

  const state = {
    files: [],
    results: [],        // per file: { name, text, status, csvRow, jsonLine, cells, row }
    header: null,       // the CSV header's bytes
    columns: [],        // the CSV's column names
    shown: [],          // indices of the columns the table shows
    sort: null,         // { column, descending }
    run: 0,             // counts runs, so a newer run stops an older one
  };

  const table = $('files-table');
  const tableHead = table.tHead.rows[0];
  const tableBody = table.tBodies[0];

  // The table's own column "aids": the keys of the aids switched on, as in
  // "F1 F3 F8*", from the row's aid columns.
  function withAidSummary(cells) {
    const keys = [];
    AID_COLUMNS.forEach((name, i) => {
      const value = cells[state.columns.indexOf(name)] ?? '';
      const marker = cells[state.columns.indexOf(name + '_marker')] ?? '';
      if (value === 'on' || value === 'on?') keys.push(`F${i + 1}${value === 'on?' ? '?' : ''}${marker}`);
    });
    return [...cells, keys.join(' ')];
  }

  function setUpColumns(reader) {
    state.header = reader.csvHeader();
    state.columns = [...parseCsvRecord(utf8.decode(state.header)), 'aids'];
    const wanted = SHOWN_COLUMNS.map((name) => state.columns.indexOf(name)).filter((i) => i >= 0);
    state.shown = wanted.length >= 3 ? wanted : state.columns.map((_, i) => i);
    for (const index of state.shown) {
      const th = document.createElement('th');
      th.scope = 'col';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = state.columns[index].replace(/_/g, ' ');
      button.addEventListener('click', () => sortBy(index));
      th.append(button);
      th.dataset.column = state.columns[index];
      tableHead.append(th);
    }
  }

  function makeRow(result) {
    const tr = document.createElement('tr');
    tr.className = 'status-' + result.status;
    tr.dataset.file = result.name;
    tr.dataset.status = result.status;
    for (const index of state.shown) {
      const td = document.createElement('td');
      const value = result.cells[index] ?? '';
      td.textContent = value;
      if (state.columns[index] === 'message') td.className = 'wrap';
      else if (sortKey(value).n !== undefined && /[:hms]/.test(value)) td.className = 'time';
      tr.append(td);
    }
    return tr;
  }

  function makeReport(result) {
    const section = document.createElement('section');
    section.className = 'report';
    const heading = document.createElement('h3');
    heading.textContent = result.name;
    section.append(heading);
    if (result.status === 'ignored') {
      // The tool prints nothing for such a file; the record's message says why.
      const note = document.createElement('p');
      note.className = 'note';
      note.textContent = result.cells[state.columns.indexOf('message')] ?? '';
      section.append(note);
    }
    const pre = document.createElement('pre');
    pre.dataset.file = result.name;
    pre.textContent = result.text;
    section.append(pre);
    return section;
  }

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
    const order = state.results.map((result, position) => ({ result, position, key: sortKey(result.cells[column] ?? '') }));
    order.sort((a, b) => {
      let c = compareKeys(a.key, b.key);
      if (descending && !a.key.empty && !b.key.empty) c = -c;
      return c || a.position - b.position;
    });
    const fragment = document.createDocumentFragment();
    for (const { result } of order) fragment.append(result.row);
    tableBody.append(fragment);
  }

  // ---- a run over the chosen files --------------------------------------

  const yieldToBrowser = () => new Promise((resolve) => setTimeout(resolve, 0));

  function chosenRelease() {
    return Number(document.querySelector('input[name="release"]:checked').value);
  }

  function say(text) { $('status').textContent = text; }

  async function readAll() {
    const run = ++state.run;
    const started = performance.now();
    const files = state.files;
    const release = chosenRelease();
    const reader = await readerReady;
    if (run !== state.run) return;

    state.results = [];
    tableBody.replaceChildren();
    $('reports').replaceChildren();
    $('save-csv').disabled = true;
    $('save-json').disabled = true;
    document.body.dataset.state = 'busy';
    const progress = $('progress');
    progress.max = Math.max(files.length, 1);
    progress.value = 0;
    $('progress-box').hidden = false;
    say(`Reading ${files.length} file${files.length === 1 ? '' : 's'}.`);

    let rows = document.createDocumentFragment();
    let reports = document.createDocumentFragment();
    const flush = () => {
      tableBody.append(rows);
      $('reports').append(reports);
      rows = document.createDocumentFragment();
      reports = document.createDocumentFragment();
      progress.value = state.results.length;  // the live status speaks only at the start and the end
    };
    // The files are read a few at a time and shown in the order given. A
    // file too large to be read whole costs only its head.
    const reading = [];
    let next = 0;
    let bytesAhead = 0;
    const cost = (file) => (file.size > READ_AHEAD_BYTES ? HEAD_BYTES : file.size);
    const readAhead = () => {
      while (next < files.length && reading.length < READ_AHEAD &&
             (reading.length === 0 || bytesAhead + cost(files[next]) <= READ_AHEAD_BYTES)) {
        bytesAhead += cost(files[next]);
        reading.push(readOneFile(reader, files[next++], release));
      }
    };
    readAhead();
    let sliceStart = performance.now();
    for (const file of files) {
      const result = await reading.shift();
      if (run !== state.run) return;  // a newer run took over
      bytesAhead -= cost(file);
      readAhead();
      result.name = file.name;
      result.cells = withAidSummary(parseCsvRecord(utf8.decode(result.csvRow)));
      result.row = makeRow(result);
      state.results.push(result);
      rows.append(result.row);
      reports.append(makeReport(result));
      if (performance.now() - sliceStart > SLICE_MS) {
        flush();
        await yieldToBrowser();
        if (run !== state.run) return;
        sliceStart = performance.now();
      }
    }
    flush();
    applySort();
    $('progress-box').hidden = true;
    const reported = state.results.filter((r) => r.status === 'reported').length;
    const count = (n, what) => `${n} ${what}${n === 1 ? '' : 's'}`;
    say(files.length === 0 ? 'No file chosen.'
      : `${count(files.length, 'file')} read: ${reported} reported, ${files.length - reported} not.`);
    $('save-csv').disabled = files.length === 0;
    $('save-json').disabled = files.length === 0;
    document.body.dataset.state = 'done';
    document.body.dataset.runMs = (performance.now() - started).toFixed(1);
    document.body.dataset.runs = String(Number(document.body.dataset.runs || 0) + 1);
  }

  function choose(fileList) {
    state.files = Array.from(fileList);
    readAll();
  }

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

  readerReady.then((reader) => {
    setUpColumns(reader);
    say('Ready: choose or drop GP3 files.');
    document.body.dataset.state = 'ready';
  }, (error) => say('The reader could not start: ' + error));
})();
