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

import { chooseFiles, launchBrowser, openPage, waitForRun } from './browser.mjs';
import { withByteFlipped, withWordReplaced } from './gp3_files.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const SCREENSHOT = process.env.PITWISE_SCREENSHOT;

const EXAMPLE_NAMES = ['hotlap-100.gp3', 'hotlap-113.gp3', 'qualifying-113.gp3', 'race-100.gp3'];
const HOTLAP_LAP_MS = 105337;  // the examples' hotlap time, 1:45.337
const HUGE_SIZE = 65 * 1024 * 1024;
const MARKUP_NAME = '<img src=x onerror=alert(1)>.gp3';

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

const ALL_NAMES = () => fs.readdirSync(dir).filter((name) => name !== 'huge.gp3' && !name.startsWith('saved'));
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

  const lapMs = new Map(toolCsvRecords(names).map((record) => [record.file, record.lap_ms]));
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
    await page.evaluate(() => document.querySelector('.table-scroll').scrollLeft = 0);
    await page.setViewport({ width: 1280, height: 1200 });
    await page.screenshot({ path: SCREENSHOT });
  }
  assertNoProblems(problems);
  await context.close();
});

test('the saved CSV and JSON Lines are the bytes of pitwise --csv and --json', async () => {
  const names = ALL_NAMES();
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { page, context, problems } = await openPage(browser);
  await context.setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  await chooseFiles(page, inDir(names));

  // Chromium writes a download under a temporary name and renames it when complete.
  const saved = async (button, fileName) => {
    await page.click(button);
    const file = path.join(downloads, fileName);
    for (let waited = 0; !fs.existsSync(file); waited += 50) {
      assert.ok(waited < 20000, `${fileName} was not saved`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return fs.readFileSync(file);
  };
  assert.deepEqual(await saved('#save-csv', 'pitwise.csv'), runTool(['--csv'], names));
  assert.deepEqual(await saved('#save-json', 'pitwise.jsonl'), runTool(['--json'], names));
  assertNoProblems(problems);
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

test('a file over 64 MiB is refused from its first 32 bytes, never read whole', async () => {
  // Records the size of every blob the page reads.
  const beforeLoad = (page) => page.evaluateOnNewDocument(() => {
    window.blobReads = [];
    const arrayBuffer = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      window.blobReads.push(this.size);
      return arrayBuffer.call(this);
    };
  });
  const names = ['huge.gp3', 'hotlap-100.gp3'];
  const { page, context, problems } = await openPage(browser, { beforeLoad });
  await chooseFiles(page, inDir(names));

  assert.deepEqual(await reportOf(page, 'huge.gp3'), [toolText('huge.gp3')]);
  assert.match(toolText('huge.gp3'), /file too large/);
  const reads = await page.evaluate(() => window.blobReads);
  const hotlapSize = fs.statSync(path.join(dir, 'hotlap-100.gp3')).size;
  assert.deepEqual(reads.sort((a, b) => a - b), [32, 32, hotlapSize], 'the huge file: its head only; the hotlap: head, then whole');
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
    await page.setViewport(viewport);
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.equal(overflow, 0, `page wider than ${viewport.width} px`);
  }
  assertNoProblems(problems);
  await context.close();
});
