// The page's Board view in headless Chromium, opened from disk: the ranking
// and the files left out for files made for it, re-ranked as the rules
// change, and its Markdown, HTML and CSV, which must be the bytes of
// `pitwise --board` with the same rules for the same files in the same order.
//
//   PITWISE_PAGE         build/web/pitwise.html
//   PITWISE_NATIVE_TOOL  the native pitwise (build/release/src/pitwise)
//   PITWISE_EXAMPLES     the examples folder
//   PITWISE_BROWSER      the Chromium to drive (/usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { allowDownloads, chooseFiles, dropPaths, launchBrowser, openPage, resizeTo, waitForRun } from './browser.mjs';
import {
  UNPACKED_PASSED_OVER, withByteFlipped, withImageWord16, withTextReplaced, withWordReplaced, writeUnpackedFolder,
} from './gp3_files.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const HOTLAP_LAP_MS = 105337;  // the examples' hotlap time, 1:45.337
const EXAMPLE_DRIVER = 'Gia Greystone';  // the player's driver in the example hotlaps
const TRACK_INDEX = 4;  // the image's track, a 32-bit index (the examples' 12, Spa-Francorchamps)
const MONZA = 13;

// A file's name and a driver's name made of markup, quotes and ampersands.
const MARKUP_FILE = 'a<b>&"c".gp3';
const MARKUP_DRIVER = 'Ann <b>&"Q"\'';

// The files in the order they are chosen: two drivers, one of them twice,
// a copy of a file, a saved game, and files the board cannot rank.
const FILES = [
  ['gia.gp3', (example) => example('hotlap-100.gp3')],
  [MARKUP_FILE, (example) => withTextReplaced(withWordReplaced(example('hotlap-113.gp3'), HOTLAP_LAP_MS, 104500),
    EXAMPLE_DRIVER, MARKUP_DRIVER)],
  ['gia-again.gp3', (example) => withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 106001)],
  ['copy.gp3', (example, made) => made.get(MARKUP_FILE)],
  ['race.gp3', (example) => example('race-100.gp3')],
  ['bad-checksum.gp3', (example) => withByteFlipped(example('hotlap-113.gp3'), -1)],
  ['truncated.gp3', (example) => example('hotlap-113.gp3').subarray(0, 5000)],
  ['no-lap.gp3', (example) => withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 0)],
  ['monza.gp3', (example) => withImageWord16(example('hotlap-100.gp3'), TRACK_INDEX, () => MONZA)],
];
const NAMES = FILES.map(([name]) => name);

let dir;
let browser;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-board-view-test-'));
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  const made = new Map();
  for (const [name, make] of FILES) {
    made.set(name, make(example, made));
    fs.writeFileSync(path.join(dir, name), made.get(name));
  }
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

// The native tool's board for the files, run from the test folder so that
// it names each file as the browser does.
function toolBoard(args) {
  const run = spawnSync(TOOL, ['--board', ...args, '--', ...NAMES], { cwd: dir });
  assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

function assertNoProblems(problems) {
  assert.deepEqual(problems.requests, [], 'the page made requests');
  assert.deepEqual(problems.errors, [], 'the page raised errors');
}

// Opens the page, reads the files and shows the Board view.
async function openBoard() {
  const opened = await openPage(browser);
  await chooseFiles(opened.page, NAMES.map((name) => path.join(dir, name)));
  await opened.page.click('#board-tab');
  await boardRanked(opened.page);
  return opened;
}

// The board shown is the one ranked by the rules the controls show.
const boardRanked = (page) => page.waitForFunction(() => document.body.dataset.board === 'ranked');

// Sets the rules' controls and waits for the board ranked by them.
// rules: { track: a name or '', release: '0', '100' or '113', aids: the F-keys allowed, or 'none' }
async function setRules(page, { track = '', release = '0', aids = 'all' }) {
  await page.select('#board-track', track);
  await page.select('#board-release', release);
  if (aids === 'none') {
    if (!(await page.$eval('#board-no-aids', (box) => box.checked))) await page.click('#board-no-aids');
  } else {
    const wanted = aids === 'all' ? ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8'] : aids;
    for (const box of await page.$$('#board-aids input')) {
      const [key, checked] = await box.evaluate((input) => [input.value, input.checked]);
      if (checked !== wanted.includes(key)) await box.click();
    }
  }
  // Every change re-ranks; the board shown is the last one asked for.
  await boardRanked(page);
}

// Checks the board's Markdown (copied) and CSV, BBCode and HTML (saved by
// `saved`) against tool(form), the tool's bytes for that form's option.
// A control left focused would start a new ranking when the first click
// blurs it, and a button is disabled while the board is ranked: the focus
// is let go first, and each button waited for.
async function assertBoardForms(page, saved, tool, what) {
  await page.evaluate(() => document.activeElement?.blur());
  const ready = (button) => page.waitForFunction((id) => document.body.dataset.board === 'ranked' &&
    !document.querySelector(id).disabled, {}, button);
  await ready('#board-markdown');
  await page.click('#board-markdown');
  await page.waitForFunction(() => /copied/.test(document.getElementById('board-status').textContent));
  assert.deepEqual(Buffer.from(await page.evaluate(() => navigator.clipboard.readText()), 'utf8'),
    tool('--markdown'), `the Markdown, ${what}`);
  for (const [button, form] of [['#board-csv', '--csv'], ['#board-bbcode', '--bbcode'], ['#board-html', '--html']]) {
    await ready(button);
    assert.deepEqual((await saved(() => page.click(button))).bytes, tool(form), `${form}, ${what}`);
  }
}

// What the Board view shows: its lines and its tables, each cell's text.
function boardShown(page) {
  return page.evaluate(() => ({
    lines: [...document.querySelectorAll('#board-sections > p')].map((p) => p.textContent),
    tables: [...document.querySelectorAll('#board-sections .board-table')].map((section) => {
      const columns = [...section.querySelectorAll('thead th')].map((th) => th.textContent);
      return {
        title: section.querySelector('h3').textContent,
        rows: [...section.querySelectorAll('tbody tr')].map((tr) =>
          Object.fromEntries([...tr.cells].map((td, i) => [columns[i], td.textContent]))),
      };
    }),
    status: document.getElementById('board-status').textContent,
  }));
}

test('the Board view ranks each track\'s hotlaps and gives each other file its reason, names as text', async () => {
  const { page, context, problems } = await openBoard();
  const shown = await boardShown(page);
  assert.deepEqual(shown.lines, ['Rules: every aid allowed']);
  assert.deepEqual(shown.tables.map((table) => table.title), ['Spa-Francorchamps', 'Monza', 'Left out']);
  const [spa, monza, leftOut] = shown.tables;
  assert.deepEqual(monza.rows.map((row) => row.File), ['monza.gp3']);
  assert.deepEqual(spa.rows, [
    { 'Pos': '1', 'Driver': MARKUP_DRIVER, 'Lap time': '1:44.500', 'Gap': '', 'Split 1': '0:31.204',
      'Split 2': '1:10.118', 'Aids': 'F1+ F2', 'Release': '1.13', 'File': MARKUP_FILE },
    { 'Pos': '2', 'Driver': EXAMPLE_DRIVER, 'Lap time': '1:45.337', 'Gap': '+0.837', 'Split 1': '0:31.204',
      'Split 2': '1:10.118', 'Aids': 'F1+ F2', 'Release': '1.00', 'File': 'gia.gp3' },
  ]);
  // Problems first, in the order of the reasons; the laps that are not a driver's best last.
  assert.deepEqual(leftOut.rows.map((row) => [row.File, row.Reason]), [
    ['truncated.gp3', 'cannot be read: truncated hotlap or saved game: 23291 bytes of game data, at least 82361 needed'],
    ['bad-checksum.gp3', 'checksum mismatch: changed or damaged since the game wrote it'],
    ['race.gp3', 'not a hotlap: a saved game'],
    ['no-lap.gp3', 'no lap time'],
    ['copy.gp3', `same lap as ${MARKUP_FILE}`],
    ['gia-again.gp3', 'not this driver\'s best (gia.gp3 is)'],
  ]);
  assert.equal(shown.status, '3 laps ranked on 2 tracks; 6 files left out.');
  // The Track list offers the tracks of the files read; the aids are named in full, beside their boxes and under the board.
  assert.deepEqual(await page.$$eval('#board-track option', (options) => options.map((option) => option.value)),
    ['', 'Spa-Francorchamps', 'Monza']);
  const aidNames = ['F1 Auto Brake', 'F2 Auto Gear', 'F3 Spin Recovery', 'F4 Indestructible', 'F5 Best Line',
    'F6 Best Gear', 'F7 Throttle Help', 'F8 Steering Help'];
  assert.deepEqual(await page.$$eval('#board-aids label', (labels) => labels.map((label) => label.textContent.trim())), aidNames);
  assert.equal(await page.$eval('#board-key', (key) => key.textContent), `Aids: ${aidNames.join(', ')}.`);
  // The names became no elements: the view holds only the page's own.
  const tags = await page.$$eval('#board-sections *', (elements) => [...new Set(elements.map((e) => e.localName))].sort());
  assert.deepEqual(tags, ['div', 'h3', 'p', 'section', 'table', 'tbody', 'td', 'th', 'thead', 'tr']);  // p: the aids' key under a table
  assertNoProblems(problems);
  await context.close();
});

test('each rule re-ranks the board, and its Markdown, HTML and CSV are the bytes of pitwise --board', async () => {
  const { page, context, problems } = await openBoard();
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { saved, detach } = await allowDownloads(browser, context, downloads);
  // The test reads what the page copies; the page writes as any page may, on a click.
  await context.overridePermissions('file://', ['clipboard-read', 'clipboard-sanitized-write']);
  const copied = async () => {
    await page.click('#board-markdown');
    await page.waitForFunction(() => /copied/.test(document.getElementById('board-status').textContent));
    return Buffer.from(await page.evaluate(() => navigator.clipboard.readText()), 'utf8');
  };
  const assertForms = async (args, what) => {
    assert.deepEqual(await copied(), toolBoard([...args, '--markdown']), `the Markdown, ${what}`);
    const html = await saved(() => page.click('#board-html'));
    assert.equal(html.name, 'board.html');
    assert.deepEqual(html.bytes, toolBoard([...args, '--html']), `the HTML, ${what}`);
    const csv = await saved(() => page.click('#board-csv'));
    assert.equal(csv.name, 'board.csv');
    assert.deepEqual(csv.bytes, toolBoard([...args, '--csv']), `the CSV, ${what}`);
  };
  const ranked = async () => (await boardShown(page)).tables.filter((table) => table.title !== 'Left out')
    .map((table) => [table.title, table.rows.map((row) => row.File)]);
  const reasonOf = async (file) => (await boardShown(page)).tables.find((table) => table.title === 'Left out')
    .rows.find((row) => row.File === file)?.Reason;

  await assertForms([], 'without rules');

  await setRules(page, { track: 'Monza' });
  assert.deepEqual((await boardShown(page)).lines, ['Rules: track Monza; every aid allowed']);
  assert.deepEqual(await ranked(), [['Monza', ['monza.gp3']]]);
  assert.equal(await reasonOf('gia.gp3'), 'another track (Spa-Francorchamps)');
  await assertForms(['--track', 'Monza'], 'on Monza');

  await setRules(page, { track: 'Spa-Francorchamps', release: '100' });
  assert.deepEqual(await ranked(), [['Spa-Francorchamps', ['gia.gp3']]]);
  assert.equal(await reasonOf(MARKUP_FILE), 'another release (1.13)');
  await assertForms(['--track', 'Spa-Francorchamps', '--release', '1.00'], 'on Spa, 1.00');

  await setRules(page, { release: '113', aids: ['F1', 'F2', 'F6'] });
  assert.deepEqual(await ranked(), [['Spa-Francorchamps', [MARKUP_FILE]]]);
  await assertForms(['--release', '1.13', '--allow-aids', 'F1,F2,F6'], '1.13, F1, F2 and F6');

  await setRules(page, { aids: ['F1'] });
  assert.deepEqual(await ranked(), []);
  assert.match(await reasonOf('gia.gp3'), /^aid not allowed/);
  await assertForms(['--allow-aids', 'F1'], 'F1 only');

  await setRules(page, { aids: 'none' });
  assert.deepEqual(await page.$$eval('#board-aids input', (boxes) => boxes.map((box) => box.checked)),
    Array(8).fill(false), '"no aids" clears the eight');
  await assertForms(['--no-aids'], 'no aids');

  // Read again as 1.13 (-z113): the race's controller log runs past its image.
  await setRules(page, {});
  const runs = await page.evaluate(() => Number(document.body.dataset.runs));
  await page.click('input[name="release"][value="113"]');
  await waitForRun(page, runs + 1);
  await boardRanked(page);
  assert.match(await reasonOf('race.gp3'), /^cut short or damaged/);
  await assertForms(['-z113'], 'read as 1.13');

  await detach();
  assertNoProblems(problems);
  await context.close();
});

test('where the browser will not let the page copy, the Markdown is offered in a box to copy from', async () => {
  const { page, context, problems } = await openBoard();
  await context.overridePermissions('file://', []);
  await page.click('#board-markdown');
  await page.waitForSelector('#board-copy:not([hidden])');
  const box = await page.$eval('#board-copy', (area) => ({
    text: area.value, selected: area.value.slice(area.selectionStart, area.selectionEnd),
  }));
  assert.equal(box.text, toolBoard(['--markdown']).toString('utf8'));
  assert.equal(box.selected, box.text, 'the text is not selected, ready to copy');
  assert.match(await page.$eval('#board-status', (p) => p.textContent), /did not let the page copy/);
  assertNoProblems(problems);
  await context.close();
});

test('the Board view fits 390 px without sideways scrolling, and keeps its tables whole at 1280 px', async () => {
  const { page, context, problems } = await openBoard();
  const layout = () => page.evaluate(() => {
    const cells = [...document.querySelectorAll('#board-sections td, .board-rules, #board-view button, #board-view input, #board-view textarea')];
    return {
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      outside: cells.filter((cell) => cell.getClientRects().length > 0
        && (cell.getBoundingClientRect().left < 0 || cell.getBoundingClientRect().right > window.innerWidth))
        .map((cell) => cell.textContent),
    };
  });
  for (const width of [390, 1280]) {
    await resizeTo(page, { width, height: 900 });
    assert.deepEqual(await layout(), { overflow: 0, outside: [] }, `at ${width} px`);
  }
  assertNoProblems(problems);
  await context.close();
});

test('the board of 60 laps prints on at most two A4 pages, without the page\'s controls', async () => {
  const laps = fs.mkdtempSync(path.join(dir, 'laps-'));
  const hotlap = new Uint8Array(fs.readFileSync(path.join(EXAMPLES, 'hotlap-100.gp3')));
  const names = Array.from({ length: 60 }, (_, i) => {
    const name = path.join(laps, `lap-${String(i).padStart(2, '0')}.gp3`);
    fs.writeFileSync(name, withTextReplaced(withWordReplaced(hotlap, HOTLAP_LAP_MS, 100000 + 97 * i), EXAMPLE_DRIVER, `Driver ${i}`));
    return name;
  });
  const { page, context, problems } = await openPage(browser);
  await chooseFiles(page, names);
  await page.click('#board-tab');
  await boardRanked(page);
  assert.equal((await boardShown(page)).status, '60 laps ranked on 1 track; no file left out.');

  await page.emulateMediaType('print');
  const printed = await page.$$eval('button, input, select, textarea, label.picker',
    (controls) => controls.filter((control) => control.getClientRects().length > 0).map((control) => control.id || control.textContent));
  assert.deepEqual(printed, [], 'controls on the printed page');
  await page.emulateMediaType(null);
  const pdf = Buffer.from(await page.pdf({ format: 'A4', preferCSSPageSize: true, printBackground: true }));
  const pages = pdf.toString('latin1').match(/\/Type\s*\/Page(?![a-z])/g)?.length ?? 0;
  assert.ok(pages >= 1 && pages <= 2, `the board prints on ${pages} pages`);
  assertNoProblems(problems);
  await context.close();
});

// A league week in one folder, a folder per sender: two senders under the
// example's stored name, a third whose lap is not on the entrants list.
const WEEK = [
  ['alice/fast.gp3', (example) => withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 104000)],
  ['bob/lap.gp3', (example) => example('hotlap-113.gp3')],
  ['bob/slow.gp3', (example) => withWordReplaced(example('hotlap-113.gp3'), HOTLAP_LAP_MS, 107000)],
  ['carl/mine.gp3', (example) => withTextReplaced(withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 103000),
    EXAMPLE_DRIVER, 'Carl')],
];
const ENTRANTS = '# the week\'s entrants\nentrant,driver,folder\nAlice A.,,alice\nBob B.,,bob\n';

test('an entrants file, the entrant by folder, the title, the left-out list and the file names give the bytes of pitwise --board -r', async () => {
  const week = path.join(dir, 'week');
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  for (const [name, make] of WEEK) {
    fs.mkdirSync(path.dirname(path.join(week, name)), { recursive: true });
    fs.writeFileSync(path.join(week, name), make(example));
  }
  const entrants = path.join(dir, 'entrants.csv');
  fs.writeFileSync(entrants, ENTRANTS);
  const tool = (args) => {
    const run = spawnSync(TOOL, ['--board', ...args, '-r', 'week'], { cwd: dir });
    assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
    assert.equal(run.status, 0, run.stderr.toString());
    return run.stdout;
  };
  const { page, context, problems } = await openPage(browser);
  const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
  await (await page.$('#folder-input')).uploadFile(week);
  await waitForRun(page, runs + 1);
  await page.click('#board-tab');
  await boardRanked(page);
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { saved, detach } = await allowDownloads(browser, context, downloads);
  await context.overridePermissions('file://', ['clipboard-read', 'clipboard-sanitized-write']);
  const assertForms = (args, what) => assertBoardForms(page, saved, (form) => tool([...args, form]), what);
  const ranked = async () => (await boardShown(page)).tables.filter((table) => table.title !== 'Left out')
    .flatMap((table) => table.rows.map((row) => row.File));
  // Without a list the stored name is the entrant: one lap of the example's name counts.
  assert.deepEqual(await ranked(), ['week/carl/mine.gp3', 'week/alice/fast.gp3']);

  await page.click('#board-entrant-by-folder');
  await boardRanked(page);
  assert.deepEqual(await ranked(), ['week/carl/mine.gp3', 'week/alice/fast.gp3', 'week/bob/lap.gp3']);
  await assertForms(['--entrant-by', 'folder'], 'entrant by folder');
  await page.click('#board-entrant-by-folder');
  await boardRanked(page);

  await (await page.$('#board-entrants')).uploadFile(entrants);
  await page.waitForFunction(() => /entrants\.csv/.test(document.getElementById('board-entrants-status').textContent));
  await boardRanked(page);
  assert.deepEqual(await ranked(), ['week/alice/fast.gp3', 'week/bob/lap.gp3']);
  await assertForms(['--entrants', 'entrants.csv'], 'with the entrants file');

  await page.type('#board-title', 'League week 3');
  // The title's box fires its change when it loses focus, which re-ranks: here, not on the click that copies.
  await page.$eval('#board-title', (box) => box.blur());
  await page.select('#board-left-out', '1');
  await page.select('#board-file-names', '1');
  await boardRanked(page);
  await assertForms(['--entrants', 'entrants.csv', '--title', 'League week 3', '--left-out', 'problems', '--file-names', 'base'],
    'titled, problems only, base names');

  // An entrants file at fault is refused in the tool's words, and the forms with it.
  const bad = path.join(dir, 'bad-entrants.csv');
  fs.writeFileSync(bad, 'name,driver\nAlice,,\n');
  const refused = spawnSync(TOOL, ['--board', '--entrants', 'bad-entrants.csv', '-r', 'week'], { cwd: dir });
  assert.equal(refused.status, 2);
  await (await page.$('#board-entrants')).uploadFile(bad);
  await page.waitForFunction(() => document.body.dataset.board === 'refused');
  const status = await page.$eval('#board-status', (p) => p.textContent);
  assert.match(status, /^The entrants file is not used: /);
  assert.ok(refused.stderr.toString().includes(status.replace(/^The entrants file is not used: /, '')),
    `${status} is not the tool's ${refused.stderr}`);
  assert.ok(await page.$eval('#board-csv', (button) => button.disabled));
  await page.click('#board-entrants-clear');
  await boardRanked(page);
  assert.deepEqual(await ranked(), ['mine.gp3', 'fast.gp3'], 'every driver again, by base name');

  // The league's rules, one a line: the files are read again and checked as the tool checks them.
  const setRequired = async (text) => {
    const runs = await page.evaluate(() => Number(document.body.dataset.runs));
    await page.$eval('#board-require', (box, value) => {
      box.value = value;
      box.dispatchEvent(new Event('change', { bubbles: true }));
    }, text);
    await waitForRun(page, runs + 1);
  };
  await (await page.$('#board-entrants')).uploadFile(entrants);
  await page.waitForFunction(() => /entrants\.csv/.test(document.getElementById('board-entrants-status').textContent));
  await setRequired('lap_time_ms<105000\n\nlevel=Pro\n');
  await boardRanked(page);
  assert.deepEqual(await ranked(), ['fast.gp3']);
  await assertForms(['--entrants', 'entrants.csv', '--title', 'League week 3', '--left-out', 'problems', '--file-names', 'base',
    '--require', 'lap_time_ms<105000', '--require', 'level=Pro'], 'with two rules required');

  // A rule at fault: the tool's words, and no board until it is mended.
  const badRule = spawnSync(TOOL, ['--board', '--require', 'speed>3', '-r', 'week'], { cwd: dir });
  assert.equal(badRule.status, 2);
  await setRequired('speed>3');
  await page.waitForFunction(() => document.body.dataset.board === 'refused');
  const ruleStatus = await page.$eval('#board-status', (p) => p.textContent);
  assert.match(ruleStatus, /^The rules are not used: ./);
  assert.ok(badRule.stderr.toString().includes(ruleStatus.replace(/^The rules are not used: /, '')),
    `${ruleStatus} is not the tool's ${badRule.stderr}`);
  await setRequired('');
  await boardRanked(page);
  assert.deepEqual(await ranked(), ['fast.gp3', 'lap.gp3']);

  await detach();
  assertNoProblems(problems);
  await context.close();
});

test('a folder picked or dropped is walked as pitwise --board -r walks it: hidden entries passed over, other files left out', async () => {
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  writeUnpackedFolder(path.join(dir, 'unpacked'), {
    'a.gp3': example('hotlap-100.gp3'),
    'sub/b.gp3': withTextReplaced(withWordReplaced(example('hotlap-113.gp3'), HOTLAP_LAP_MS, 104500), EXAMPLE_DRIVER, 'Bo'),
  });
  const tool = (...args) => {
    const run = spawnSync(TOOL, [...args, '-r', 'unpacked'], { cwd: dir });
    assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
    assert.equal(run.status, 0, run.stderr.toString());
    return run.stdout;
  };
  const board = tool('--board').toString();
  assert.match(board, new RegExp(`^${UNPACKED_PASSED_OVER} hidden files and folders passed over`, 'm'));
  assert.match(board, /unpacked\/laps\.ZIP +not a \.gp3 file: unpack it first/);
  // The Files view reads what `pitwise -r` reads, the hidden .gp3 files too.
  const read = tool('--json').toString().trimEnd().split('\n').map((line) => JSON.parse(line).file);
  const ways = [
    ['picked', (page) => page.$('#folder-input').then((input) => input.uploadFile(path.join(dir, 'unpacked')))],
    ['dropped', (page) => dropPaths(page, [path.join(dir, 'unpacked')])],
  ];
  for (const [how, add] of ways) {
    const { page, context, problems } = await openPage(browser);
    const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
    await add(page);
    await waitForRun(page, runs + 1);
    assert.deepEqual(await page.$$eval('#files-table tbody tr', (rows) => rows.map((row) => row.dataset.file)), read,
      `the files ${how}`);
    await page.click('#board-tab');
    await boardRanked(page);
    const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
    const { saved, detach } = await allowDownloads(browser, context, downloads);
    await context.overridePermissions('file://', ['clipboard-read', 'clipboard-sanitized-write']);
    await assertBoardForms(page, saved, (form) => tool('--board', form), `the folder ${how}`);
    await detach();
    assertNoProblems(problems);
    await context.close();
  }
});
