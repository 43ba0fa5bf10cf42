// The page's reader, in workers of its own: each reads the files the page
// gives it and hands them to the tool's C++ compiled to WebAssembly
// (pitwise_web.cpp), so that the page's own thread only shows the results
// and never waits on a file or on the reader. The page makes its workers
// from the text of this script with the wasm loader before it (see
// inline_page.py).
//
// From the page: { type: 'init', wasm } (the wasm's bytes), then for each
// run { type: 'run', run, release } and { type: 'files', run, first, files }
// (the files from place `first` on in the page's list) as often as it
// likes, and { type: 'granted', run, ticket } (below); a new run drops what
// is left of the one before.
// A file may also be a stand-in { name, error: { name, message } } for one
// the page found but could not open (in a folder dropped on it).
// To the page: { type: 'ready', header, columns, tracks } (the CSV header's
// bytes, its columns as the field list describes them, and the game's tracks
// by name) or { type: 'failed', reason }, then for each run
// { type: 'results', run, results } (each result with its file's place and,
// when the browser could not read the file, the name of the browser's error,
// `readError`), and
// { type: 'take', run, ticket, bytes } before a whole file is read and
// { type: 'give', run, bytes } once the reader is done with it: the page
// keeps the count of the bytes held in all its workers and grants a ticket
// when there is room.
// The board: each result holds its file's board entry (`boardEntry`, a few
// hundred bytes). The page hands them, in the order of its files, to the
// worker it keeps the board in with { type: 'board-add', run, entries }
// (with { skip: path } for a file of a folder that is no .gp3 file),
// which keeps them in the reader's memory until the next run, and asks for
// a ranking with { type: 'board-rank', run, ticket, rules } (rules: track,
// a name or ''; release, 0, 100 or 113; aids, the bits of the aids
// allowed; passedOver, the hidden entries the folders' walks passed over); the answer is { type: 'board', run, ticket, view, markdown,
// html, csv }: the sections to show, and the bytes of the tool's forms.
// The season: { type: 'season-rank', run, ticket, rounds, rules, season }
// (rounds: each { folder, passedOver, entries }, in the season's order; rules: as the
// board's; season: { points, drop, fastestSplit, roundTrack, title,
// withRounds }) ranks the rounds from their entries, which the message
// carries whole each time; the answer is { type: 'season', run, ticket,
// text, markdown, html, csv, bbcode, summary }, or { ..., error } with the
// tool's message.
'use strict';
(() => {
  const HEAD_BYTES = 32;     // the header the reader judges before the body is read
  const READ_AHEAD = 8;      // files being read at once: each read of a blob waits on the browser
  const WHOLE_AT_ONCE = 1024 * 1024;  // a file up to this size is read whole at once
  const POST_MS = 8;         // results gathered at most this long before they go to the page
  const FIELD = {
    text: 0, status: 1, csvRow: 2, jsonLine: 3, csvHeader: 4, refusal: 5, boardEntry: 6, fieldList: 7, tracks: 8,
    resultsView: 9, resultsMarkdown: 10, resultsBbcode: 11, resultsHtml: 12, resultsCsv: 13,
  };
  const BOARD = { view: 0, markdown: 1, html: 2, csv: 3, bbcode: 4, error: 5 };
  const SEASON = { text: 0, markdown: 1, html: 2, csv: 3, bbcode: 4, summary: 5, error: 6 };

  // Names are decoded with a leading U+FEFF kept (a file's name may begin
  // with one); only the CSV header's own byte-order mark is dropped.
  const utf8 = new TextDecoder('utf-8', { ignoreBOM: true });
  const encoder = new TextEncoder();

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

    // Copies each of `texts` into the wasm heap for the length of `use`,
    // which is given their places there.
    withHeapTexts(texts, use, pointers = []) {
      if (pointers.length === texts.length) return use(pointers);
      return this.withHeapBytes(texts[pointers.length], (pointer) => this.withHeapTexts(texts, use, [...pointers, pointer]));
    }

    // A copy of `size` bytes of the heap from `pointer` (the heap may move).
    heapBytes(pointer, size) { return this.m.HEAPU8.slice(pointer, pointer + size); }

    fieldBytes(field) {
      const pointer = this.m._pw_result(field);
      const size = this.m._pw_result_size(field);
      return this.m.HEAPU8.slice(pointer, pointer + size);  // a copy: the heap may move
    }

    // The last file's results (the next read replaces them).
    result() {
      return {
        text: utf8.decode(this.fieldBytes(FIELD.text)),
        status: utf8.decode(this.fieldBytes(FIELD.status)),
        csvRow: this.fieldBytes(FIELD.csvRow),
        jsonLine: this.fieldBytes(FIELD.jsonLine),
        refusal: utf8.decode(this.fieldBytes(FIELD.refusal)),
        boardEntry: this.fieldBytes(FIELD.boardEntry),
        classification: this.classification(),
      };
    }

    // A saved game's classification: the table to show and the tool's forms
    // of it (pitwise --results); null for a file without a field.
    classification() {
      const view = JSON.parse(utf8.decode(this.fieldBytes(FIELD.resultsView)));
      if (view === null) return null;
      return {
        view,
        markdown: this.fieldBytes(FIELD.resultsMarkdown),
        bbcode: this.fieldBytes(FIELD.resultsBbcode),
        html: this.fieldBytes(FIELD.resultsHtml),
        csv: this.fieldBytes(FIELD.resultsCsv),
      };
    }

    csvHeader() { return this.fieldBytes(FIELD.csvHeader); }
    fieldList() { return JSON.parse(utf8.decode(this.fieldBytes(FIELD.fieldList))); }
    tracks() { return JSON.parse(utf8.decode(this.fieldBytes(FIELD.tracks))); }

    boardClear() { this.m._pw_board_clear(); }

    // Sets the --require rules (one a line) the files read are checked
    // against; the tool's message when one is at fault (no rule kept then), else null.
    boardRequire(rules) {
      const text = encoder.encode(rules);
      if (this.withHeapBytes(text, (pointer) => this.m._pw_board_require(pointer, text.length)) !== 0) return null;
      const pointer = this.m._pw_board_require_error();
      return utf8.decode(this.m.HEAPU8.slice(pointer, pointer + this.m._pw_board_require_error_size()));
    }

    // False for bytes that are not a board entry of this reader's making.
    boardAdd(entry) {
      return this.withHeapBytes(entry, (pointer) => this.m._pw_board_add(pointer, entry.length) !== 0);
    }

    // Adds `entries` in order: each a board entry's bytes, or { skip: path }
    // for a file of a folder that is no .gp3 file (left out with the
    // tool's reason); false when one is not an entry of this reader's making.
    boardAddAll(entries) {
      return entries.every((entry) => {
        if (entry.skip === undefined) return this.boardAdd(new Uint8Array(entry));
        const name = encoder.encode(entry.skip);
        this.withHeapBytes(name, (pointer) => this.m._pw_board_skip(pointer, name.length));
        return true;
      });
    }

    // The board of the entries added, ranked by the rules and laid out as
    // asked; null when no track has the rule's name; { error } when the
    // entrants file is at fault (the tool's message). `passedOver`: the
    // hidden files and folders the page's walk passed over.
    boardRank({ track, release, aids, entrants = null, entrantByFolder = false, title = '', leftOut = 0, fileNames = 0,
      passedOver = 0 }) {
      const texts = [track, entrants ?? '', title].map((text) => encoder.encode(text));
      const ranked = this.withHeapTexts(texts, ([name, list, heading]) =>
        this.m._pw_board_rank(name, texts[0].length, release, aids, list, texts[1].length, entrants === null ? 0 : 1,
          entrantByFolder ? 1 : 0, heading, texts[2].length, leftOut, fileNames, passedOver));
      if (ranked === 0) return null;
      const form = (which) => this.heapBytes(this.m._pw_board_result(which), this.m._pw_board_result_size(which));
      if (ranked < 0) return { error: utf8.decode(form(BOARD.error)) };
      return {
        view: JSON.parse(utf8.decode(form(BOARD.view))),
        markdown: form(BOARD.markdown),
        html: form(BOARD.html),
        csv: form(BOARD.csv),
        bbcode: form(BOARD.bbcode),
      };
    }

    // The season of `rounds` ({ folder, passedOver, entries }: see
    // boardAddAll), ranked by the board's
    // rules and the season's values (as pitwise --season takes them); null
    // when no track has the rule's name, { damaged } when an entry is not of
    // this reader's making, { error } when the entrants file or a value is
    // at fault (the tool's message).
    seasonRank(rounds, { track, release, aids, entrants = null, entrantByFolder = false, leftOut = 0, fileNames = 0 },
      { points, drop, fastestSplit, roundTrack, title, withRounds }) {
      this.m._pw_season_clear();
      for (const round of rounds) {
        const folder = encoder.encode(round.folder);
        this.withHeapBytes(folder, (pointer) => this.m._pw_season_round_add(pointer, folder.length, round.passedOver));
        if (!this.boardAddAll(round.entries)) {
          this.m._pw_season_clear();
          return { damaged: true };
        }
      }
      const texts = [track, entrants ?? '', title, points, drop, fastestSplit].map((text) => encoder.encode(text));
      const sizes = texts.map((text) => text.length);
      const ranked = this.withHeapTexts(texts, ([name, list, heading, pointsText, dropText, splitText]) =>
        this.m._pw_season_rank(name, sizes[0], release, aids, list, sizes[1], entrants === null ? 0 : 1,
          entrantByFolder ? 1 : 0, heading, sizes[2], leftOut, fileNames, pointsText, sizes[3], dropText, sizes[4],
          splitText, sizes[5], roundTrack ? 1 : 0, withRounds ? 1 : 0));
      if (ranked === 0) return null;
      const form = (which) => this.heapBytes(this.m._pw_season_result(which), this.m._pw_season_result_size(which));
      if (ranked < 0) return { error: utf8.decode(form(SEASON.error)) };
      return {
        text: utf8.decode(form(SEASON.text)),
        summary: JSON.parse(utf8.decode(form(SEASON.summary))),
        markdown: form(SEASON.markdown),
        html: form(SEASON.html),
        csv: form(SEASON.csv),
        bbcode: form(SEASON.bbcode),
      };
    }

    // The results when the head settles the file, else null.
    readHead(head, fileSize, name) {
      const settled = this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(head, (headPointer) =>
          this.m._pw_read_head(headPointer, head.length, fileSize, namePointer, name.length) !== 0));
      return settled ? this.result() : null;
    }

    readFile(bytes, name, release) {
      this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(bytes, (pointer) =>
          this.m._pw_read_file(pointer, bytes.length, namePointer, name.length, release)));
      return this.result();
    }

    readFailed(name, reason) {
      const reasonBytes = encoder.encode(reason);
      this.withHeapBytes(name, (namePointer) =>
        this.withHeapBytes(reasonBytes, (reasonPointer) =>
          this.m._pw_read_failed(namePointer, name.length, reasonPointer, reasonBytes.length)));
      return this.result();
    }
  }

  // The page's count of the bytes of whole files held: take() waits for the
  // page's grant, give() hands the bytes back.
  class PageBudget {
    constructor(run) {
      this.run = run;
      this.tickets = new Map();
      this.nextTicket = 0;
    }

    take(bytes) {
      const ticket = this.nextTicket++;
      return new Promise((resolve) => {
        this.tickets.set(ticket, resolve);
        postMessage({ type: 'take', run: this.run, ticket, bytes });
      });
    }

    give(bytes) { postMessage({ type: 'give', run: this.run, bytes }); }

    granted(ticket) {
      const resolve = this.tickets.get(ticket);
      this.tickets.delete(ticket);
      if (resolve) resolve();
    }
  }

  // One file, judged the way the tool judges it: from its head and size
  // first, then whole when the head does not settle it (the game data of a
  // file over 64 MiB is never loaded). A file of up to WHOLE_AT_ONCE bytes
  // (a hotlap or saved game is a few hundred KiB) is read whole at once, as
  // one read of a blob costs less than a slice and two reads; a larger one
  // has its head read first. A whole file waits for room in the budget before
  // it is read and gives the room back once the reader is done with it. Null
  // when the run was dropped meanwhile.
  async function readOneFile(reader, file, size, release, budget, stale) {
    const name = encoder.encode(file.name);
    const failed = (error) => ({
      ...reader.readFailed(name, error && error.message ? error.message : String(error)),
      readError: (error && error.name) || '',
    });
    if (!(file instanceof Blob)) return failed(file.error);
    const readWhole = async (judged) => {
      await budget.take(size);
      try {
        if (stale()) return null;
        const bytes = new Uint8Array(await file.arrayBuffer());
        return (judged ? null : reader.readHead(bytes.subarray(0, HEAD_BYTES), bytes.length, name))
          ?? reader.readFile(bytes, name, release);
      } finally {
        budget.give(size);
      }
    };
    try {
      if (size <= WHOLE_AT_ONCE) return await readWhole(false);
      const head = new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
      const settled = reader.readHead(head, size, name);
      if (settled || stale()) return settled;
      return await readWhole(true);
    } catch (error) {
      return failed(error);
    }
  }

  let reader = null;
  let job = null;  // the current run: { run, release, files, next, reading, budget, batch, ... }

  // Sends the results gathered so far (the buffers of the CSV row and JSON
  // line are handed over, not copied).
  function post(run) {
    run.postTimer = 0;
    if (run.batch.length === 0 || run !== job) return;
    const transfer = run.batch.flatMap((result) => [result.csvRow.buffer, result.jsonLine.buffer, result.boardEntry.buffer]);
    postMessage({ type: 'results', run: run.run, results: run.batch }, transfer);
    run.batch = [];
  }

  // Reads the run's files a few at a time; each result goes to the page with
  // its file's place, gathered for up to POST_MS. A failure of the reader
  // itself ends the run with a 'failed' message.
  function readAhead(run) {
    const stale = () => run !== job;
    while (run.next < run.files.length && run.reading < READ_AHEAD) {
      const { position, file } = run.files[run.next];
      run.files[run.next++] = null;  // the file's handle is no longer needed here
      ++run.reading;
      const size = file.size ?? 0;
      readOneFile(reader, file, size, run.release, run.budget, stale).then((result) => {
        --run.reading;
        if (stale()) return;
        result.position = position;
        result.size = size;
        run.batch.push(result);
        readAhead(run);
        if (run.reading === 0) post(run);
        else if (!run.postTimer) run.postTimer = setTimeout(() => post(run), POST_MS);
      }).catch((error) => {
        if (!stale()) postMessage({ type: 'failed', run: run.run, reason: String(error) });
        job = null;
      });
    }
  }

  async function start(wasm) {
    try {
      // With the bytes given, the loader compiles them and fetches nothing.
      const module = await createPitwiseReader({ wasmBinary: new Uint8Array(wasm) });
      reader = new Reader(module);
      const header = reader.csvHeader();
      const { columns } = reader.fieldList();
      // The field list describes the CSV the writer writes: the same columns, in the same order.
      // (Its names are plain words: the header is their list, comma-separated.)
      const names = utf8.decode(header).replace(/^\uFEFF/, '').trimEnd();
      if (names !== columns.map((column) => column.name).join(',')) {
        throw new Error('the field list and the CSV header name different columns');
      }
      postMessage({ type: 'ready', header, columns, tracks: reader.tracks() }, [header.buffer]);
    } catch (error) {
      postMessage({ type: 'failed', reason: String(error) });
    }
  }

  self.onmessage = (event) => {
    const message = event.data;
    if (message.type === 'init') {
      start(message.wasm);
    } else if (message.type === 'run') {
      job = {
        run: message.run, release: message.release, files: [], next: 0, reading: 0,
        budget: new PageBudget(message.run), batch: [], postTimer: 0,
      };
      reader.boardClear();
      const refused = reader.boardRequire(message.requirements ?? '');
      if (refused !== null) postMessage({ type: 'rules-refused', run: message.run, error: refused });
    } else if (job && message.run === job.run) {
      if (message.type === 'files') {
        message.files.forEach((file, i) => job.files.push({ position: message.first + i, file }));
        readAhead(job);
      } else if (message.type === 'granted') {
        job.budget.granted(message.ticket);
      } else if (message.type === 'board-add') {
        if (!reader.boardAddAll(message.entries)) {
          postMessage({ type: 'failed', run: message.run, reason: 'a board entry was damaged on its way' });
        }
      } else if (message.type === 'season-rank') {
        const season = reader.seasonRank(message.rounds, message.rules, message.season);
        if (!season || season.damaged) {
          postMessage({ type: 'failed', run: message.run, reason: season ? 'a board entry was damaged on its way'
            : `no track is named '${message.rules.track}'` });
        } else if (season.error !== undefined) {
          postMessage({ type: 'season', run: message.run, ticket: message.ticket, error: season.error });
        } else {
          postMessage({ type: 'season', run: message.run, ticket: message.ticket, ...season },
            [season.markdown.buffer, season.html.buffer, season.csv.buffer, season.bbcode.buffer]);
        }
      } else if (message.type === 'board-rank') {
        const board = reader.boardRank(message.rules);
        if (!board) {
          postMessage({ type: 'failed', run: message.run, reason: `no track is named '${message.rules.track}'` });
          return;
        }
        if (board.error !== undefined) {
          postMessage({ type: 'board', run: message.run, ticket: message.ticket, error: board.error });
        } else {
          postMessage({ type: 'board', run: message.run, ticket: message.ticket, ...board },
            [board.markdown.buffer, board.html.buffer, board.csv.buffer, board.bbcode.buffer]);
        }
      }
    }
  };
})();
