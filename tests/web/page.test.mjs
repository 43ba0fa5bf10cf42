// The web page in headless Chromium, opened from disk: what it shows and
// saves for the examples and for damaged files must be what the native tool
// prints for the same files, and the page must make no request.
//
//   PITWISE_PAGE         build/web/pitwise.html
//   PITWISE_NATIVE_TOOL  the native pitwise (build/release/src/pitwise)
//   PITWISE_EXAMPLES     the examples folder
//   PITWISE_SCREENSHOT   where to save the page's picture
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { pathToFileURL } from 'node:url';

import { PAGE, allowDownloads, chooseFiles, dropPaths, inReaders, launchBrowser, openPage, resizeTo, waitForRun } from './browser.mjs';
import { withByteFlipped, withImageWord16, withKind, withTextReplaced, withWordReplaced } from './gp3_files.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const SCREENSHOT = process.env.PITWISE_SCREENSHOT;

const EXAMPLE_NAMES = ['hotlap-100.gp3', 'hotlap-113.gp3', 'qualifying-113.gp3', 'race-100.gp3'];
const HOTLAP_LAP_MS = 105337;  // the examples' hotlap time, 1:45.337
const HUGE_SIZE = 65 * 1024 * 1024;
const LIMIT_SIZE = 64 * 1024 * 1024 + 36;  // 64 MiB of game data with the header and trailer: the largest file read
const MARKUP_NAME = '<img src=x onerror=alert(1)>.gp3';
const BOM_NAME = '\uFEFFcorrupt.gp3';  // a name that begins with U+FEFF, quoted by the file's message
const AIDS_ENABLED_100 = 228648 + 156;  // the hotlap's aids word in a 1.00 image (car block 1)
const EXAMPLE_DRIVER = 'Gia Greystone';  // the player's driver in the example hotlaps
const WIDTHS = [360, 390, 768, 1280, 1920];  // a phone's, a tablet's, a laptop's and a desktop's

let dir;
let browser;

// The test files, by name, made from the examples.
function makeFiles() {
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  const hotlap100 = example('hotlap-100.gp3');
  const hotlap113 = example('hotlap-113.gp3');
  const files = new Map(EXAMPLE_NAMES.map((name) => [name, example(name)]));
  // Lap times that sort differently as text and as times.
  files.set('lap-0059.gp3', withWordReplaced(hotlap113, HOTLAP_LAP_MS, 59500));      // 0:59.500
  files.set('lap-0959.gp3', withWordReplaced(hotlap113, HOTLAP_LAP_MS, 599999));     // 9:59.999
  files.set('lap-1000.gp3', withWordReplaced(hotlap100, HOTLAP_LAP_MS, 600001));     // 10:00.001
  files.set('empty.gp3', new Uint8Array(0));
  files.set('ten-bytes.gp3', hotlap100.subarray(0, 10));
  files.set('notes.txt', new TextEncoder().encode('A text file, not a GP3 data file, and longer than its header.\n'));
  files.set('bad-checksum.gp3', withByteFlipped(example('race-100.gp3'), -1));
  files.set('truncated.gp3', hotlap113.subarray(0, hotlap113.length >> 1));
  // A message that quotes the name: the name is UTF-8, the report's texts ISO 8859-1.
  files.set('Brücke-corrupt.gp3', withByteFlipped(withByteFlipped(hotlap100, 33), 34));
  // A name that is markup: shown as text, never parsed (an <img> would also make a request).
  files.set(MARKUP_NAME, withByteFlipped(withByteFlipped(hotlap100, 33), 34));
  files.set(BOM_NAME, withByteFlipped(withByteFlipped(hotlap100, 33), 34));
  // A GP3 file of another kind (10, a linked session).
  files.set('other-kind.gp3', withKind(hotlap100, 10));
  // Auto Brake switched off in a hotlap whose controller log marks it: the report's "off *".
  files.set('brake-off.gp3', withImageWord16(hotlap100, AIDS_ENABLED_100, (aids) => aids & ~1));
  // Over 1 MiB and not GP3: judged from its head, like the huge file.
  files.set('big-notes.txt', new Uint8Array(2 * 1024 * 1024).fill(0x41));
  return files;
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-web-test-'));
  for (const [name, bytes] of makeFiles()) fs.writeFileSync(path.join(dir, name), bytes);
  // Over 64 MiB, with a GP3 header: refused from its size, before its body is read.
  const huge = fs.openSync(path.join(dir, 'huge.gp3'), 'w');
  fs.writeSync(huge, fs.readFileSync(path.join(EXAMPLES, 'hotlap-100.gp3')).subarray(0, 64));
  fs.ftruncateSync(huge, HUGE_SIZE);
  fs.closeSync(huge);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

const ALL_NAMES = () => fs.readdirSync(dir).filter((name) => name !== 'huge.gp3' && !/^(saved|limit)/.test(name)
  && fs.statSync(path.join(dir, name)).isFile());
const inDir = (names) => names.map((name) => path.join(dir, name));

// The native tool's output for the files, run from the test folder so that
// it names each file as the browser does.
function runTool(args, names) {
  const run = spawnSync(TOOL, [...args, ...names], { cwd: dir, maxBuffer: 64 << 20 });
  assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
  return run.stdout;
}

// What the tool prints for one file after its header line. The page shows
// the game's texts as the characters they stand for in ISO 8859-1; for a
// name that is not ASCII, --utf8 gives the same for the tool's whole output.
function toolText(name, args = []) {
  const ascii = /^[\x20-\x7e]*$/.test(name);
  const output = runTool(ascii ? args : [...args, '--utf8'], [name]).toString(ascii ? 'latin1' : 'utf8');
  const header = `\n*** ${name}:\n`;
  assert.match(output, /^Pitwise [^\n]* - reader of GP3 hotlaps and saved games\n/);
  const start = output.indexOf(header);
  assert.notEqual(start, -1, `no header line for ${name}`);
  return output.slice(start + header.length);
}

// RFC 4180 records of a whole CSV text.
function parseCsv(text) {
  const records = [];
  let record = [];
  let field = '';
  let quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; ++i; } else if (c === '"') quoted = false; else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { record.push(field); field = ''; }
    else if (c === '\r' && text[i + 1] === '\n') { record.push(field); records.push(record); record = []; field = ''; ++i; }
    else field += c;
  }
  return records;
}

// The tool's CSV for the files, as objects by column name.
function toolCsvRecords(names, args = []) {
  const [columns, ...rows] = parseCsv(runTool([...args, '--csv'], names).toString('utf8').replace(/^\uFEFF/, ''));
  return rows.map((row) => Object.fromEntries(columns.map((column, i) => [column, row[i]])));
}

// The page's table: its column names and its rows, top to bottom.
async function pageTable(page) {
  return page.evaluate(() => {
    const columns = [...document.querySelectorAll('#files-table thead th')].map((th) => th.dataset.column);
    const rows = [...document.querySelectorAll('#files-table tbody tr')].map((tr) => ({
      file: tr.dataset.file,
      status: tr.dataset.status,
      cells: Object.fromEntries([...tr.cells].map((td, i) => [columns[i], td.textContent])),
    }));
    return { columns, rows };
  });
}

async function reportOf(page, name) {
  return page.$$eval('pre[data-file]', (pres, wanted) =>
    pres.filter((pre) => pre.dataset.file === wanted).map((pre) => pre.textContent), name);
}

function assertNoProblems(problems) {
  assert.deepEqual(problems.requests, [], 'the page made requests');
  assert.deepEqual(problems.errors, [], 'the page raised errors');
}

test('each file shows the tool\'s report and a table row with its status and message', async () => {
  const names = ALL_NAMES();
  const { page, context, problems } = await openPage(browser);
    await chooseFiles(page, inDir(names));

  for (const name of names) assert.deepEqual(await reportOf(page, name), [toolText(name)], `the report of ${name}`);
  assert.equal(await page.$$eval('pre[data-file]', (pres) => pres.length), names.length);

  const { columns, rows } = await pageTable(page);
  for (const column of ['file', 'status', 'message', 'lap_time']) assert.ok(columns.includes(column), column);
  const expected = toolCsvRecords(names);
  assert.deepEqual(rows.map((row) => row.file), names, 'one row per file, in the order given');
  // Each column of the CSV is headed by its name in words, as the reader's field list labels it.
  const headings = await page.$$eval('#files-table thead th',
    (ths) => Object.fromEntries(ths.map((th) => [th.dataset.column, th.textContent])));
  const csvColumns = columns.filter((column) => column in expected[0]);
  assert.ok(csvColumns.length >= 10, `the table shows ${csvColumns.length} of the CSV's columns`);
  for (const column of csvColumns) {
    const words = column.replace(/_/g, ' ');
    assert.equal(headings[column], words[0].toUpperCase() + words.slice(1), `the heading of ${column}`);
  }
  rows.forEach((row, i) => {
    assert.equal(row.status, expected[i].status, `status of ${row.file}`);
    for (const column of columns.filter((c) => c in expected[i])) {
      assert.equal(row.cells[column], expected[i][column], `${column} of ${row.file}`);
    }
  });
  // The damaged files each have their message (or nothing, when ignored).
  const status = Object.fromEntries(rows.map((row) => [row.file, row.status]));
  assert.equal(status['notes.txt'], 'error');
  assert.equal(status['empty.gp3'], 'ignored');
  assert.equal(status['bad-checksum.gp3'], 'reported');
  assert.match(rows.find((row) => row.file === 'truncated.gp3').cells.message, /^truncated hotlap or saved game/);
  assert.match(rows.find((row) => row.file === MARKUP_NAME).cells.message, /could not unpack file '<img src=x/);
  assert.equal(await page.$$eval('main img', (images) => images.length), 0, 'a file name became markup');

  assertNoProblems(problems);
  await context.close();
});

test('a click or a key on the lap time heading sorts the rows by milliseconds, no time last', async () => {
  const names = ['lap-1000.gp3', 'race-100.gp3', 'lap-0959.gp3', 'notes.txt', 'hotlap-100.gp3', 'lap-0059.gp3'];
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir(names));

  const lapMs = new Map(toolCsvRecords(names).map((record) => [record.file, record.lap_time_ms]));
  const timed = names.filter((name) => lapMs.get(name) !== '');
  assert.equal(timed.length, 4, 'the fixture has four lap times');
  const ascending = [...timed].sort((a, b) => Number(lapMs.get(a)) - Number(lapMs.get(b)));
  const untimed = names.filter((name) => lapMs.get(name) === '');

  await page.click('th[data-column="lap_time"] button');
  let table = await pageTable(page);
  assert.deepEqual(table.rows.map((row) => row.file), [...ascending, ...untimed]);
  assert.deepEqual(table.rows.slice(0, 4).map((row) => row.cells.lap_time),
    ['0:59.500', '1:45.337', '9:59.999', '10:00.001']);
  assert.equal(await page.$eval('th[data-column="lap_time"]', (th) => th.getAttribute('aria-sort')), 'ascending');

  await page.focus('th[data-column="lap_time"] button');
  await page.keyboard.press('Enter');
  table = await pageTable(page);
  assert.deepEqual(table.rows.map((row) => row.file), [...ascending.reverse(), ...untimed]);
  assert.equal(await page.$eval('th[data-column="lap_time"]', (th) => th.getAttribute('aria-sort')), 'descending');

  assertNoProblems(problems);
  await context.close();
});

test('the four examples are reported in a row each; the picture of the page for the README', async () => {
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, EXAMPLE_NAMES.map((name) => path.join(EXAMPLES, name)));
  const table = await pageTable(page);
  assert.deepEqual(table.rows.map((row) => [row.file, row.cells.status]),
    EXAMPLE_NAMES.map((name) => [name, 'reported']));
  if (SCREENSHOT) {
    await resizeTo(page, { width: 1280, height: 1200 });
    await page.screenshot({ path: SCREENSHOT });
  }
  assertNoProblems(problems);
  await context.close();
});

test('the saved CSV and JSON Lines are the bytes of pitwise --csv and --json', async () => {
  const names = ALL_NAMES();
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { page, context, problems } = await openPage(browser);
  const { saved, detach } = await allowDownloads(browser, context, downloads);
  await chooseFiles(page, inDir(names));

  const csv = await saved(() => page.click('#save-csv'));
  assert.equal(csv.name, 'pitwise.csv');
  assert.deepEqual(csv.bytes, runTool(['--csv'], names));
  const json = await saved(() => page.click('#save-json'));
  assert.equal(json.name, 'pitwise.jsonl');
  assert.deepEqual(json.bytes, runTool(['--json'], names));
  assertNoProblems(problems);
  await detach();
  await context.close();
});

test('a saved game shows its classification, the player\'s row marked, and saves the tool\'s --results forms', async () => {
  const names = ['race-100.gp3', 'hotlap-113.gp3'];
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { page, context, problems } = await openPage(browser);
  const { saved, detach } = await allowDownloads(browser, context, downloads);
  await chooseFiles(page, inDir(names));
  const shown = await page.evaluate(() => [...document.querySelectorAll('#reports section.report')].map((report) => {
    const table = report.querySelector('.classification table');
    return table && {
      rows: table.tBodies[0].rows.length,
      players: [...table.querySelectorAll('tr.player')].map((tr) => tr.cells[2].textContent),
    };
  }));
  assert.deepEqual(shown, [{ rows: 22, players: ['Cara Castell'] }, null]);
  const html = await saved(() => page.click('#reports .classification button:nth-of-type(3)'));
  assert.equal(html.name, 'race-100-results.html');
  assert.deepEqual(html.bytes, runTool(['--results', '--html'], ['race-100.gp3']));
  const csv = await saved(() => page.click('#reports .classification button:nth-of-type(4)'));
  assert.deepEqual(csv.bytes, runTool(['--results', '--csv'], ['race-100.gp3']));
  assertNoProblems(problems);
  await detach();
  await context.close();
});

test('the release choice reads the files again as -z does, and a controller-log stop ends only its file', async () => {
  const names = ['race-100.gp3', 'hotlap-113.gp3', 'hotlap-100.gp3', 'qualifying-113.gp3'];
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir(names));

  for (const [value, option] of [['113', '-z113'], ['100', '-z100'], ['0', '-z0']]) {
    const runs = await page.evaluate(() => Number(document.body.dataset.runs));
    await page.click(`input[name="release"][value="${value}"]`);
    await waitForRun(page, runs + 1);
    for (const name of names) assert.deepEqual(await reportOf(page, name), [toolText(name, [option])], `${name}, ${option}`);
    const expected = toolCsvRecords(names, [option]);
    assert.deepEqual((await pageTable(page)).rows.map((row) => row.status), expected.map((record) => record.status));
  }
  // Read as 1.13, the 1.00 race's controller log runs past its image: the
  // tool's run would stop there; the page ends that file and reads the rest.
  const runs = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.click('input[name="release"][value="113"]');
  await waitForRun(page, runs + 1);
  const [race] = await reportOf(page, 'race-100.gp3');
  assert.match(race, /Fastest lap time: [^\n]*\n\n\*\*\* Internal error! Error code 1\n/);
  const statuses = (await pageTable(page)).rows.map((row) => row.status);
  assert.equal(statuses[0], 'stopped');
  assert.deepEqual(statuses.slice(1), toolCsvRecords(names.slice(1), ['-z113']).map((record) => record.status));
  assertNoProblems(problems);
  await context.close();
});

// Records, in each reader worker, every blob read: its size and when it
// started and ended (ms since the epoch).
function recordBlobReads() {
  self.blobReads = [];
  const arrayBuffer = Blob.prototype.arrayBuffer;
  Blob.prototype.arrayBuffer = function () {
    const read = { size: this.size, start: performance.timeOrigin + performance.now(), end: Infinity };
    self.blobReads.push(read);
    const reading = arrayBuffer.call(this);
    reading.then(() => { read.end = performance.timeOrigin + performance.now(); });
    return reading;
  };
}
const blobReads = async (page) => (await inReaders(page, () => self.blobReads)).flat();

test('a file over 64 MiB is refused from its first 32 bytes, never read whole', async () => {
  const names = ['huge.gp3', 'hotlap-100.gp3', 'big-notes.txt'];
  const { page, context, problems } = await openPage(browser);
  await inReaders(page, recordBlobReads);
  await chooseFiles(page, inDir(names));

  assert.deepEqual(await reportOf(page, 'huge.gp3'), [toolText('huge.gp3')]);
  assert.match(toolText('huge.gp3'), /file too large/);
  assert.deepEqual(await reportOf(page, 'big-notes.txt'), [toolText('big-notes.txt')]);
  const reads = (await blobReads(page)).map((read) => read.size);
  const hotlapSize = fs.statSync(path.join(dir, 'hotlap-100.gp3')).size;
  assert.deepEqual(reads.sort((a, b) => a - b), [32, 32, hotlapSize],
    'the huge file and the 2 MiB text: their heads only; the hotlap: whole, at once');
  assertNoProblems(problems);
  await context.close();
});

test('files held whole in memory stay within 64 MiB: files of 64 MiB of game data are read one at a time', async () => {
  // Three files at the limit (read whole, as the tool reads them), each in
  // another batch of 16, among small files.
  const names = [];
  for (let i = 0; i < 33; ++i) {
    const name = i % 16 === 0 ? `limit-${i}.gp3` : `limit-small-${i}.gp3`;
    if (i % 16 === 0) {
      const file = fs.openSync(path.join(dir, name), 'w');
      fs.writeSync(file, fs.readFileSync(path.join(EXAMPLES, 'hotlap-100.gp3')).subarray(0, 32));
      fs.ftruncateSync(file, LIMIT_SIZE);
      fs.closeSync(file);
    } else {
      fs.copyFileSync(path.join(EXAMPLES, EXAMPLE_NAMES[i % 4]), path.join(dir, name));
    }
    names.push(name);
  }
  const { page, context, problems } = await openPage(browser);
  await inReaders(page, recordBlobReads);
  await chooseFiles(page, inDir(names));

  assert.deepEqual(await reportOf(page, 'limit-16.gp3'), [toolText('limit-16.gp3')]);
  const whole = (await blobReads(page)).filter((read) => read.size > 32);
  assert.equal(whole.length, names.length, 'every file is read whole once');
  const limitReads = whole.filter((read) => read.size === LIMIT_SIZE);
  assert.equal(limitReads.length, 3);
  for (const big of limitReads) {
    const alongside = whole.filter((read) => read !== big && read.start < big.end && big.start < read.end);
    assert.deepEqual(alongside.map((read) => read.size), [], 'whole files read while a 64 MiB one was held');
  }
  assertNoProblems(problems);
  await context.close();
});

// Where each cell of a row is drawn: its box, or null when it is not shown.
async function cellBoxes(page, file) {
  return page.evaluate((wanted) => {
    const row = [...document.querySelectorAll('#files-table tbody tr')].find((tr) => tr.dataset.file === wanted);
    return Object.fromEntries([...row.cells].map((td) => {
      const box = td.getBoundingClientRect();
      return [td.dataset.column, td.getClientRects().length === 0 ? null
        : { left: box.left, right: box.right, top: box.top, text: td.textContent }];
    }));
  }, file);
}

test('at 390 px each file is a card of its key facts, the rest a tap away; at 1280 px the lap times are in view', async () => {
  const names = ['hotlap-100.gp3', 'race-100.gp3', 'bad-checksum.gp3', 'notes.txt'];
  const { page, context, problems } = await openPage(browser);
  await resizeTo(page, { width: 390, height: 844 });
  await chooseFiles(page, inDir(names));
  const noSidewaysScroll = () => page.evaluate(() => document.scrollingElement.scrollWidth <= window.innerWidth);
  assert.ok(await noSidewaysScroll(), 'the page scrolls sideways at 390 px');

  const records = Object.fromEntries(toolCsvRecords(names).map((record) => [record.file, record]));
  const inView = (box, width) => box !== null && box.left >= 0 && box.right <= width;
  let hotlap = await cellBoxes(page, 'hotlap-100.gp3');
  for (const column of ['file', 'status', 'driver', 'track', 'lap_time', 'aids']) {
    assert.ok(inView(hotlap[column], 390), `${column} of the hotlap's card is not in view`);
  }
  assert.equal(hotlap.lap_time.text, records['hotlap-100.gp3'].lap_time);
  assert.equal(hotlap.kind, null, 'the kind shows before the tap');
  assert.ok(inView((await cellBoxes(page, 'race-100.gp3')).fastest_lap_time, 390), 'the race\'s fastest lap');

  await page.evaluate(() => [...document.querySelectorAll('#files-table tbody tr')]
    .find((tr) => tr.dataset.file === 'hotlap-100.gp3').querySelector('button.more').click());
  hotlap = await cellBoxes(page, 'hotlap-100.gp3');
  assert.ok(inView(hotlap.kind, 390), 'the kind after the tap');
  assert.equal(hotlap.kind.text, 'hotlap');
  assert.ok(await noSidewaysScroll(), 'the page scrolls sideways with a card open');

  await resizeTo(page, { width: 1280, height: 900 });
  assert.ok(await noSidewaysScroll(), 'the page scrolls sideways at 1280 px');
  assert.ok(inView((await cellBoxes(page, 'hotlap-100.gp3')).lap_time, 1280), 'the lap time at 1280 px');
  const race = await cellBoxes(page, 'race-100.gp3');
  assert.ok(inView(race.fastest_lap_time, 1280), 'the fastest lap at 1280 px');
  // A wide screen has no room for every column either: the rest is behind "More facts", below the row.
  assert.ok(inView(race.more, 1280), '"More facts" at 1280 px');
  assert.ok(records['race-100.gp3'].race_position !== '', 'the race has a position');
  assert.ok((await page.$eval('#files-table', (t) => t.dataset.folded)).split(' ').includes('race_position'));
  assert.equal(race.race_position, null, 'the race\'s position shows before the tap at 1280 px');
  await page.evaluate(() => [...document.querySelectorAll('#files-table tbody tr')]
    .find((tr) => tr.dataset.file === 'race-100.gp3').querySelector('button.more').click());
  const opened = await cellBoxes(page, 'race-100.gp3');
  assert.ok(inView(opened.race_position, 1280) && opened.race_position.top > opened.lap_time.top,
    'the race\'s position below the row after the tap');
  assert.equal(opened.race_position.text, records['race-100.gp3'].race_position);
  assertNoProblems(problems);
  await context.close();
});

// The page's words for a file ("What it means").
async function notes(page) {
  return Object.fromEntries((await pageTable(page)).rows.map((row) => [row.file, row.cells.note]));
}

test('a checksum warning is told in words and colour in the first columns', async () => {
  const names = ['bad-checksum.gp3', 'race-100.gp3'];
  const { page, context, problems } = await openPage(browser);
  await resizeTo(page, { width: 1280, height: 900 });
  await chooseFiles(page, inDir(names));
  const { columns } = await pageTable(page);
  assert.deepEqual(columns.slice(0, 3), ['file', 'status', 'note']);
  assert.equal((await notes(page))['bad-checksum.gp3'],
    'Warning: checksum error: The file was changed or damaged after the game wrote it.');
  assert.equal((await notes(page))['race-100.gp3'], '');
  const warned = await cellBoxes(page, 'bad-checksum.gp3');
  assert.ok(warned.note.right <= 1280, 'the warning is out of view at 1280 px');
  // The same status word, in another colour.
  const colour = (file) => page.evaluate((wanted) => getComputedStyle([...document.querySelectorAll('#files-table tbody tr')]
    .find((tr) => tr.dataset.file === wanted).querySelector('td[data-column="status"]')).color, file);
  assert.notEqual(await colour('bad-checksum.gp3'), await colour('race-100.gp3'));
  // The report says it too.
  const reportNote = await page.$eval('#reports .report .note', (note) => note.textContent);
  assert.match(reportNote, /^Warning: checksum error: The file was changed or damaged/);
  assertNoProblems(problems);
  await context.close();
});

test('each status and refusal has a player\'s message beside the tool\'s own', async () => {
  // Files the browser cannot read, by the browser's error: the name of the
  // file, the error, and what the player is told.
  const unreadable = [
    ['unreadable.gp3', 'NotReadableError', /^The browser could not open this file\. Its name may hold characters /],
    ['moved.gp3', 'NotFoundError', /^The file is no longer where it was: it was moved, renamed or deleted since it was added\. Add it/],
    ['odd-name.gp3', 'EncodingError', /^The browser could not open this file: its name or its folder's is not written /],
    ['other-error.gp3', 'AbortError', /^The browser could not read this file\. Add it again; if that fails, copy it /],
    // A name the browser could not decode from the system's bytes.
    ['caf\uFFFD.gp3', 'NotFoundError', /^The browser could not open this file: its name or its folder's is not written /],
  ];
  const names = ['empty.gp3', 'ten-bytes.gp3', 'notes.txt', 'other-kind.gp3', 'truncated.gp3',
    'Brücke-corrupt.gp3', 'huge.gp3', ...unreadable.map(([name]) => name), 'race-100.gp3'];
  for (const [name] of unreadable) fs.copyFileSync(path.join(EXAMPLES, 'hotlap-113.gp3'), path.join(dir, name));
  const { page, context, problems } = await openPage(browser);
  // The browser cannot read these (as when one was moved after it was chosen).
  await inReaders(page, (errors) => {
    const arrayBuffer = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      const error = errors.find(([name]) => name === this.name);
      if (error) return Promise.reject(new DOMException('The file could not be read.', error[1]));
      return arrayBuffer.call(this);
    };
  }, unreadable.map(([name, error]) => [name, error]));
  await page.click('input[name="release"][value="113"]');  // the 1.00 race, read as 1.13, stops
  await chooseFiles(page, inDir(names));
  for (const [name] of unreadable) fs.rmSync(path.join(dir, name));

  const shownNotes = await notes(page);
  for (const [name, error, told] of unreadable) {
    assert.match(shownNotes[name], told, `${name}, ${error}`);
    delete shownNotes[name];
  }
  const checksum = 'Warning: checksum error: The file was changed or damaged after the game wrote it. ';
  assert.deepEqual(shownNotes, {
    'empty.gp3': 'Empty file.',
    'ten-bytes.gp3': 'Too short to be a hotlap or saved game: there is nothing in it to show.',
    'notes.txt': 'Not a GP3 file: some other kind of file, or a GP3 file whose start is damaged.',
    'other-kind.gp3': 'A GP3 file, but not a hotlap or a saved game (names, records, controls, car setups or the '
      + 'like): choose a hotlap or a saved game.',
    'truncated.gp3': checksum + 'This file is cut short: it holds too little game data to be read. Copy it again from the '
      + 'game\'s folder.',
    'Brücke-corrupt.gp3': checksum + 'This file is damaged: its packed game data does not unpack, most often '
      + 'after a copy or download that was cut short. Fetch the file again.',
    'huge.gp3': 'Too large: a hotlap or saved game holds a few hundred kilobytes of game data, this file more '
      + 'than 64 MiB. It is not one, or it is damaged.',
    'race-100.gp3': 'This file is cut short or damaged: its report stops here.',
  });
  // Beside each, the tool's message: the same as the tool's for the files on disk.
  const rows = (await pageTable(page)).rows;
  const message = (file) => rows.find((row) => row.file === file).cells.message;
  const expected = toolCsvRecords(names.filter((name) => !unreadable.some(([unread]) => unread === name)), ['-z113']);
  for (const record of expected) assert.equal(message(record.file), record.message, `message of ${record.file}`);
  assert.match(message('race-100.gp3'), /controller log/);
  assert.equal(message('unreadable.gp3'), 'could not read file \'unreadable.gp3\': The file could not be read.');
  const { columns } = await pageTable(page);
  assert.equal(columns.indexOf('message'), columns.indexOf('note') + 1, 'the tool\'s message sits beside the player\'s');
  assertNoProblems(problems);
  await context.close();
});

test('the aids show all eight with their state and the log\'s mark, and a key names F1 to F8 and the mark', async () => {
  const names = ['hotlap-100.gp3', 'brake-off.gp3', 'race-100.gp3', 'notes.txt'];
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir(names));
  const aidColumns = ['auto_brake', 'auto_gear', 'spin_recovery', 'indestructible',
    'best_line', 'best_gear', 'throttle_help', 'steering_help'];
  const rows = (await pageTable(page)).rows;
  for (const record of toolCsvRecords(names)) {
    const shown = record.status === 'reported'
      ? aidColumns.map((aid, i) => `F${i + 1} ${record[aid]}${record[`${aid}_marker`]}`).join(' ') : '';
    assert.equal(rows.find((row) => row.file === record.file).cells.aids, shown, `aids of ${record.file}`);
  }
  // The text report's "off *" is kept.
  assert.match(toolText('brake-off.gp3'), /F1 Auto Brake {4}: off \*/);
  assert.match(rows.find((row) => row.file === 'brake-off.gp3').cells.aids, /^F1 off\* /);

  const key = await page.$eval('#legend', (legend) => legend.textContent.replace(/\s+/g, ' '));
  ['Auto Brake', 'Auto Gear', 'Spin Recovery', 'Indestructible', 'Best Line', 'Best Gear', 'Throttle Help',
    'Steering Help'].forEach((name, i) => assert.ok(key.includes(`F${i + 1} ${name}`), `the key lacks F${i + 1} ${name}`));
  for (const state of ['on switched on', 'off offered but switched off', 'on? switched on although', '--- neither']) {
    assert.ok(key.includes(state), `the key lacks "${state}"`);
  }
  assert.match(key, /\* After an aid's state: the game's controller log[^.]*has this aid's flag cleared at one moment or more/);
  assertNoProblems(problems);
  await context.close();
});

test('a name holding NUL or beginning with U+FEFF is shown whole, in the table and the report', async () => {
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir([BOM_NAME]));
  const bomRow = (await pageTable(page)).rows[0];
  assert.equal(bomRow.file, BOM_NAME);
  assert.equal(bomRow.cells.file, BOM_NAME);
  assert.equal(bomRow.cells.message, toolCsvRecords([BOM_NAME])[0].message);
  assert.ok(bomRow.cells.message.includes(`'${BOM_NAME}'`));
  assert.deepEqual(await reportOf(page, BOM_NAME), [toolText(BOM_NAME)]);
  assert.equal(await page.$eval('#reports h3', (h3) => h3.textContent), BOM_NAME);

  // No file on disk has a NUL in its name: this one is dropped on the page.
  // Its report is the tool's for the same bytes under a stand-in name.
  const nulName = 'nul\u0000name-corrupt.gp3';
  const standIn = 'nul_name-corrupt.gp3';
  const bytes = fs.readFileSync(path.join(dir, 'Brücke-corrupt.gp3'));
  fs.writeFileSync(path.join(dir, standIn), bytes);
  const runs = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.evaluate((name, content) => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array(content)], name));
    document.getElementById('drop-zone').dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
  }, nulName, [...bytes]);
  await waitForRun(page, runs + 1);
  const expected = toolText(standIn).replaceAll(standIn, nulName);
  assert.ok(expected.includes(`'${nulName}'`));
  assert.deepEqual(await reportOf(page, nulName), [expected]);
  // Dropped files join those already added.
  const dropped = (await pageTable(page)).rows;
  assert.deepEqual(dropped.map((row) => row.file), [BOM_NAME, nulName]);
  const nulRow = dropped[1];
  assert.equal(nulRow.cells.file, nulName);
  assert.equal(nulRow.cells.message, toolCsvRecords([standIn])[0].message.replaceAll(standIn, nulName));
  fs.rmSync(path.join(dir, standIn));
  assertNoProblems(problems);
  await context.close();
});

test('the reader workers are held to the page\'s policy: they fetch nothing and load no script', async () => {
  const { page, context, problems } = await openPage(browser);
  const tries = await inReaders(page, async () => {
    const fetched = await fetch('data:text/plain,x').then(() => 'fetched', () => 'refused');
    let imported = 'refused';
    try {
      importScripts('data:text/javascript,0');
      imported = 'loaded';
    } catch {
      // refused by the policy
    }
    return [fetched, imported];
  });
  assert.ok(tries.length >= 1);
  for (const outcome of tries) assert.deepEqual(outcome, ['refused', 'refused']);
  assertNoProblems(problems);
  await context.close();
});

test('the page fits a phone\'s width and follows the dark scheme', async () => {
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir(EXAMPLE_NAMES));
  const background = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  const light = await background();
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  assert.notEqual(await background(), light);

  // A phone's 360 px, and a 1280 px window at 200% zoom (640 CSS px): no
  // sideways scrolling of the page (the table scrolls within its own region).
  for (const viewport of [{ width: 360, height: 800 }, { width: 640, height: 800 }]) {
    await resizeTo(page, viewport);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(overflow, 0, `page wider than ${viewport.width} px`);
  }
  assertNoProblems(problems);
  await context.close();
});

// Files in a folder of the test folder, made by `make(example)`: given by
// their paths from the test folder.
function makeFolder(folder, files) {
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  for (const [name, make] of files) {
    fs.mkdirSync(path.dirname(path.join(dir, folder, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, folder, name), make(example));
  }
  return files.map(([name]) => `${folder}/${name}`);
}

// Drops files and folders of the test folder on the page, as the system's
// file manager drops them (through DevTools' drag and drop), and waits
// until the page has read them.
async function dropOnPage(page, names) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
  await dropPaths(page, inDir(names));
  await waitForRun(page, runs + 1);
}

// Hotlaps whose names and drivers begin with the characters a spreadsheet takes for a formula.
const FORMULA_NAMES = [['=a.gp3', '=Ann'], ['-c0065.gp3', '-Bo'], ['+b.gp3', '+Cy'], ['@d.gp3', '@Di']];

test('names that begin with =, -, + or @ show as stored, in the table, the report and the board', async () => {
  const names = makeFolder('formula', FORMULA_NAMES.map(([file, driver], i) => [file, (example) =>
    withTextReplaced(withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 100000 + i), EXAMPLE_DRIVER, driver)]));
  const { page, context, problems } = await openPage(browser);
  await dropOnPage(page, ['formula']);
  // The tool's CSV defends these cells; the page shows the names themselves.
  const records = toolCsvRecords(names);
  assert.ok(records.every((record) => record.driver.startsWith('\'')), 'the CSV does not quote the drivers');
  const rows = (await pageTable(page)).rows;
  // (A folder's files come in the order of their names.)
  assert.deepEqual(rows.map((row) => [row.cells.file, row.cells.driver]),
    FORMULA_NAMES.map(([file, driver]) => [`formula/${file}`, driver]).sort());
  for (const name of names) assert.deepEqual(await reportOf(page, name), [toolText(name)]);
  // The board ranks them by lap time, in the order made.
  await page.click('#board-tab');
  await page.waitForFunction(() => document.body.dataset.board === 'ranked');
  const ranked = await page.$$eval('#board-sections .board-table:not(.left-out) tbody tr',
    (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  assert.deepEqual(ranked.map((cells) => cells.filter((cell) => FORMULA_NAMES.flat().some((name) => cell.endsWith(name)))),
    FORMULA_NAMES.map(([file, driver]) => [driver, `formula/${file}`]));
  assertNoProblems(problems);
  await context.close();
});

// What sticks out sideways at the page's width: the page itself, the
// table's and the board's containers, and each of their cells drawn
// outside the window.
function sidewaysOverflow(page) {
  return page.evaluate(() => {
    const wider = (element) => element.scrollWidth > element.clientWidth;
    const out = [];
    if (wider(document.scrollingElement)) out.push(`the page: ${document.scrollingElement.scrollWidth} px`);
    for (const region of document.querySelectorAll('#table-region, #board-sections .board-region')) {
      if (region.getClientRects().length > 0 && wider(region)) out.push(`${region.className || region.id}: ${region.scrollWidth} px`);
    }
    for (const cell of document.querySelectorAll('#files-table td, #files-table th, #board-sections td, #board-sections th')) {
      const box = cell.getBoundingClientRect();
      if (cell.getClientRects().length > 0 && (box.left < 0 || box.right > document.scrollingElement.clientWidth)) {
        out.push(`a cell: ${cell.textContent}`);
      }
    }
    return out;
  });
}

test('from 360 to 1920 px nothing scrolls sideways, the lap time and aids stay in view, the headings stick', async () => {
  const names = [...EXAMPLE_NAMES, 'notes.txt', 'bad-checksum.gp3', 'truncated.gp3', 'Brücke-corrupt.gp3', 'lap-0059.gp3'];
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, inDir(names));
  for (const width of WIDTHS) {
    await resizeTo(page, { width, height: 800 });
    await page.click('#files-tab');
    assert.deepEqual(await sidewaysOverflow(page), [], `the files at ${width} px`);
    const hotlap = await cellBoxes(page, 'hotlap-100.gp3');
    const inWindow = (box) => box !== null && box.left >= 0 && box.right <= width;
    assert.ok(inWindow(hotlap.lap_time) && inWindow(hotlap.aids), `the lap time and aids at ${width} px`);
    if (width >= 768) {
      // Scrolled into the rows, the headings stay at the top of the window.
      const top = await page.evaluate(() => {
        const head = document.querySelector('#files-table thead');
        window.scrollTo(0, window.scrollY + document.querySelector('#files-table tbody').getBoundingClientRect().top + 60);
        return head.getBoundingClientRect().top;
      });
      assert.ok(Math.abs(top) < 1, `the headings at ${top} px, not at the top, at ${width} px`);
    }
    await page.click('#board-tab');
    await page.waitForFunction(() => document.body.dataset.board === 'ranked');
    assert.deepEqual(await sidewaysOverflow(page), [], `the board at ${width} px`);
  }
  assertNoProblems(problems);
  await context.close();
});

test('a column no file fills is not shown, and the content takes the width of a large screen', async () => {
  const { page, context, problems } = await openPage(browser);
  await resizeTo(page, { width: 1920, height: 900 });
  await chooseFiles(page, inDir(['hotlap-100.gp3', 'lap-0059.gp3']));
  const shown = await page.$$eval('#files-table thead th', (ths) => ths.filter((th) => th.getClientRects().length > 0)
    .map((th) => th.dataset.column));
  for (const column of ['file', 'status', 'driver', 'track', 'lap_time', 'aids']) assert.ok(shown.includes(column), column);
  for (const column of ['note', 'message', 'race_time', 'qualifying_time', 'warnings']) {
    assert.ok(!shown.includes(column), `${column}, empty for both files, is shown`);
  }
  const tableWidth = await page.$eval('#files-table', (table) => table.getBoundingClientRect().width);
  assert.ok(tableWidth > 1800, `the table is ${tableWidth} px wide on a 1920 px screen`);
  assertNoProblems(problems);
  await context.close();
});

test('a folder dropped or chosen brings its .gp3 files under their paths, added to the files there', async () => {
  const inFolder = makeFolder('season', [
    ['round-1/a.gp3', (example) => example('hotlap-100.gp3')],
    ['round-1/b.gp3', (example) => example('race-100.gp3')],
    ['round-2/deeper/c.GP3', (example) => example('hotlap-113.gp3')],
    ['z.gp3', (example) => example('qualifying-113.gp3')],
    ['round-1/notes.txt', () => new TextEncoder().encode('not read')],
    ['locked/x.gp3', (example) => example('hotlap-100.gp3')],
  ]);
  const gp3 = inFolder.filter((name) => !name.endsWith('.txt') && !name.includes('locked')).sort();
  const { page, context, problems } = await openPage(browser);
  // A subfolder the browser may not list (as one the system denies): it is told, the rest is read.
  await page.evaluate(() => {
    const values = FileSystemDirectoryHandle.prototype.values;
    FileSystemDirectoryHandle.prototype.values = function () {
      if (this.name === 'locked') throw new DOMException('The folder could not be listed.', 'NotReadableError');
      return values.call(this);
    };
  });
  await chooseFiles(page, inDir(['hotlap-113.gp3']));
  await dropOnPage(page, ['season']);
  const rows = (await pageTable(page)).rows;
  assert.deepEqual(rows.map((row) => row.file), ['hotlap-113.gp3', 'season/locked', ...gp3]);
  // Each under its path, as the tool names it when run on the same paths.
  for (const name of gp3) assert.deepEqual(await reportOf(page, name), [toolText(name)], name);
  const records = toolCsvRecords(gp3);
  rows.slice(2).forEach((row, i) => assert.equal(row.cells.message, records[i].message));
  assert.equal(rows[1].status, 'error');
  assert.equal(rows[1].cells.message, 'could not read file \'season/locked\': The folder could not be listed.');
  assert.match(rows[1].cells.note, /^The browser could not open this file\./);
  assert.match(await page.$eval('#status', (p) => p.textContent), /^6 files read/);

  // Chosen with the folder picker: the same files, after those there.
  const before = await page.evaluate(() => Number(document.body.dataset.runs));
  await (await page.$('#folder-input')).uploadFile(path.join(dir, 'season'));
  await waitForRun(page, before + 1);
  assert.deepEqual((await pageTable(page)).rows.map((row) => row.file).slice(rows.length),
    ['season/locked/x.gp3', ...gp3]);

  // "Clear the list" starts again.
  const cleared = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.click('#clear-files');
  await waitForRun(page, cleared + 1);
  assert.deepEqual((await pageTable(page)).rows, []);
  assertNoProblems(problems);
  await context.close();
});

test('at 390 px every button, list, box and choice is a tap target of at least 44 by 44 px', async () => {
  const { page, context, problems } = await openPage(browser);
  await resizeTo(page, { width: 390, height: 844 });
  await chooseFiles(page, inDir(['hotlap-100.gp3', 'race-100.gp3', 'notes.txt']));
  const small = () => page.evaluate(() => [...document.querySelectorAll(
    'button, select, summary, .picker, label:has(> input[type="checkbox"]), label:has(> input[type="radio"]), #files-table a')]
    .filter((element) => element.getClientRects().length > 0)
    .map((element) => ({ element, box: element.getBoundingClientRect() }))
    .filter(({ box }) => box.width < 44 || box.height < 44)
    .map(({ element, box }) => `${element.textContent.trim()}: ${box.width} x ${box.height}`));
  assert.deepEqual(await small(), [], 'in the Files view');
  await page.click('#board-tab');
  await page.waitForFunction(() => document.body.dataset.board === 'ranked');
  assert.deepEqual(await small(), [], 'in the Board view');
  assertNoProblems(problems);
  await context.close();
});

test('every table and button has an accessible name, "More facts" the file\'s', async () => {
  const { page, context, problems } = await openPage(browser);
  await resizeTo(page, { width: 1280, height: 900 });
  await chooseFiles(page, inDir(['hotlap-100.gp3', 'notes.txt']));
  const session = await page.createCDPSession();
  const unnamed = async () => {
    const { nodes } = await session.send('Accessibility.getFullAXTree');
    const named = nodes.filter((node) => !node.ignored && ['table', 'button'].includes(node.role?.value));
    return { count: named.length, unnamed: named.filter((node) => !node.name?.value?.trim()).map((node) => node.role.value),
      names: named.map((node) => node.name?.value) };
  };
  // The accessibility tree follows the page's rows a moment later: asked
  // again until what is looked for is in it, or two seconds have passed.
  const settled = async (ready) => {
    for (let waited = 0; ; waited += 50) {
      const tree = await unnamed();
      if (ready(tree.names) || waited >= 2000) return tree;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  };
  const files = await settled((names) => names.includes('More facts for hotlap-100.gp3'));
  assert.deepEqual(files.unnamed, [], 'in the Files view');
  assert.ok(files.names.includes('More facts for hotlap-100.gp3'), files.names.join(', '));
  assert.ok(files.names.includes('All files'), 'the files table is named by its heading');
  await page.click('#board-tab');
  await page.waitForFunction(() => document.body.dataset.board === 'ranked');
  const board = await settled((names) => names.includes('Spa-Francorchamps') && names.includes('Left out'));
  assert.deepEqual(board.unnamed, [], 'in the Board view');
  assert.ok(board.names.includes('Spa-Francorchamps') && board.names.includes('Left out'), board.names.join(', '));
  await session.detach();
  assertNoProblems(problems);
  await context.close();
});

test('with scripts off the page says that it needs them', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(pathToFileURL(PAGE).href);
  const text = await page.evaluate(() => document.body.innerText);
  assert.match(text, /This page needs JavaScript to read files, and JavaScript is off/);
  assert.doesNotMatch(text, /Reader loading/);
  await context.close();
});
