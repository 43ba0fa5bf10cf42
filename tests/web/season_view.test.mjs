// The page's Season view in headless Chromium, opened from disk: rounds
// added a folder at a time, reordered and removed, the season's values set,
// and its Markdown, HTML, CSV and BBCode, which must be the bytes of
// `pitwise --season` over the same folders in the same order with the same
// options; a value the tool refuses is refused in its words.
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

import { allowDownloads, dropPaths, launchBrowser, openPage, resizeTo } from './browser.mjs';
import {
  UNPACKED_PASSED_OVER, withImageWord16, withTextReplaced, withWordReplaced, writeUnpackedFolder,
} from './gp3_files.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const HOTLAP_LAP_MS = 105337;  // the examples' hotlap time, 1:45.337
const HOTLAP_SPLIT1_MS = 31204;  // its first split, 0:31.204
const EXAMPLE_DRIVER = 'Gia Greystone';  // the player's driver in the example hotlaps
const TRACK_INDEX = 4;  // the image's track, a 32-bit index (the examples' 12, Spa-Francorchamps)
const MONZA = 13;

// A lap of `driver` in `ms`, its first split `split` (the example's when not given).
const lap = (driver, ms, split) => (example) => {
  let file = withTextReplaced(withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, ms), EXAMPLE_DRIVER, driver);
  if (split !== undefined) file = withWordReplaced(file, HOTLAP_SPLIT1_MS, split);
  return file;
};

// Three rounds: Ann, Bob and Cat swap places; Bob's week-1 lap is sent again
// in week 2, which counts it in week 1 only; in week 2 a sender's folder
// holds a lap under Ann's name; a lap on another track in week 3.
const ROUNDS = {
  week1: [['ann.gp3', lap('Ann', 104000)], ['bob.gp3', lap('Bob', 105000, 30900)], ['cat.gp3', lap('Cat', 106000)]],
  week2: [['ann.gp3', lap('Ann', 103500)], ['bob-again.gp3', lap('Bob', 105000, 30900)], ['cat.gp3', lap('Cat', 103000)],
    ['dan/fast.gp3', lap('Ann', 103200)]],
  week3: [['bob.gp3', lap('Bob', 102000)], ['cat.gp3', lap('Cat', 102500, 30000)],
    ['monza.gp3', (example) => withImageWord16(lap('Ann', 101000)(example), TRACK_INDEX, () => MONZA)]],
};

let dir;
let browser;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-season-view-test-'));
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  for (const [round, files] of Object.entries(ROUNDS)) {
    for (const [name, make] of files) {
      fs.mkdirSync(path.dirname(path.join(dir, round, name)), { recursive: true });
      fs.writeFileSync(path.join(dir, round, name), make(example));
    }
  }
  // A round as a Mac's zip leaves it: the board's walk passes over its hidden entries and leaves out its other files.
  writeUnpackedFolder(path.join(dir, 'unpacked'), { 'a.gp3': lap('Ann', 103000)(example), 'sub/b.gp3': lap('Bob', 104000)(example) });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

// The native tool's season, run from the test folder.
function tool(args, status = 0) {
  const run = spawnSync(TOOL, ['--season', ...args], { cwd: dir });
  assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
  assert.equal(run.status, status, run.stderr.toString());
  return run;
}

function assertNoProblems(problems) {
  assert.deepEqual(problems.requests, [], 'the page made requests');
  assert.deepEqual(problems.errors, [], 'the page raised errors');
}

const seasonIs = (page, stage) => page.waitForFunction((s) => document.body.dataset.season === s, {}, stage);

// The rounds as the view lists them: each name and its count of files.
const roundsShown = (page) => page.$$eval('#season-rounds li', (items) =>
  items.map((item) => `${item.querySelector('.round-name').textContent}: ${item.querySelector('.round-files').textContent}`));

// Opens the page and adds the rounds' folders one at a time on the Season view.
async function openSeason(rounds) {
  const opened = await openPage(browser);
  await opened.page.click('#season-tab');
  for (const [i, round] of rounds.entries()) {
    await (await opened.page.$('#season-folder-input')).uploadFile(path.join(dir, round));
    await opened.page.waitForFunction((n) => document.querySelectorAll('#season-rounds li').length === n, {}, i + 1);
  }
  await seasonIs(opened.page, 'ranked');
  return opened;
}

// Sets the view's controls (`values`: by id, a text or a checkbox's state)
// and waits for the season ranked by them.
async function setValues(page, values, stage = 'ranked') {
  await page.evaluate((entries) => {
    for (const [id, value] of entries) {
      const control = document.getElementById(id);
      if (typeof value === 'boolean') {
        if (control.checked !== value) control.click();
      } else {
        control.value = value;
        control.dispatchEvent(new Event('input', { bubbles: true }));
      }
    }
  }, Object.entries(values));
  await seasonIs(page, stage);
}

// Checks the standings shown and the four forms against the tool's for `args`.
async function assertForms(page, context, args, what) {
  assert.equal(await page.$eval('#season-standings', (pre) => pre.textContent), tool(args).stdout.toString('utf8'),
    `the standings shown, ${what}`);
  await page.click('#season-markdown');
  await page.waitForFunction(() => /copied/.test(document.getElementById('season-status').textContent));
  assert.deepEqual(Buffer.from(await page.evaluate(() => navigator.clipboard.readText()), 'utf8'),
    tool(['--markdown', ...args]).stdout, `the Markdown, ${what}`);
  for (const [button, form, name] of [['#season-html', '--html', 'season.html'], ['#season-csv', '--csv', 'season.csv'],
    ['#season-bbcode', '--bbcode', 'season.txt']]) {
    const saved = await context.saved(() => page.click(button));
    assert.equal(saved.name, name);
    assert.deepEqual(saved.bytes, tool([form, ...args]).stdout, `${form}, ${what}`);
  }
}

// Lets the page save and copy: `context.saved(click)` gives what a click saves.
async function allowForms(context) {
  const downloads = fs.mkdtempSync(path.join(dir, 'saved-'));
  const { saved, detach } = await allowDownloads(browser, context, downloads);
  await context.overridePermissions('file://', ['clipboard-read', 'clipboard-sanitized-write']);
  context.saved = saved;
  return detach;
}

test('the rounds added one folder at a time give the four forms of pitwise --season, in every order set', async () => {
  const { page, context, problems } = await openSeason(['week1', 'week2', 'week3']);
  const detach = await allowForms(context);
  assert.deepEqual(await roundsShown(page), ['week1: 3 files', 'week2: 4 files', 'week3: 3 files']);
  assert.equal(await page.$eval('#season-status', (p) => p.textContent), '3 entrants over 3 rounds.');
  await assertForms(page, context, ['week1', 'week2', 'week3'], 'in the order added');

  // Each move and removal re-ranks as the tool does with the folders in that order.
  const moves = [
    ['Up week3', ['week1', 'week3', 'week2']],
    ['Up week3', ['week3', 'week1', 'week2']],
    ['Down week1', ['week3', 'week2', 'week1']],
    ['Remove week2', ['week3', 'week1']],
  ];
  for (const [label, order] of moves) {
    await page.click(`#season-rounds button[aria-label="${label}"]`);
    await page.waitForFunction((first) => document.querySelector('#season-rounds .round-name').textContent === first,
      {}, order[0]);
    await seasonIs(page, 'ranked');
    assert.deepEqual((await roundsShown(page)).map((line) => line.split(':')[0]), order, label);
    assert.deepEqual((await context.saved(() => page.click('#season-csv'))).bytes, tool(['--csv', ...order]).stdout,
      `the CSV after ${label}`);
  }
  // The round removed left the page's list of files too.
  const files = await page.$$eval('#files-table tbody tr', (rows) => rows.map((row) => row.dataset.file));
  assert.deepEqual(files.sort(), ['week1/ann.gp3', 'week1/bob.gp3', 'week1/cat.gp3',
    'week3/bob.gp3', 'week3/cat.gp3', 'week3/monza.gp3']);
  // The first and last rounds cannot move further out.
  assert.deepEqual(await page.$$eval('#season-rounds button', (buttons) => buttons.map((b) => b.disabled)),
    [true, false, false, false, true, false]);
  await detach();
  assertNoProblems(problems);
  await context.close();
});

test('the points, drops, fastest split, title, rounds\' boards and the board\'s rules give the bytes of the tool with them', async () => {
  const folders = ['week1', 'week2', 'week3'];
  // Each case on a page of its own: its controls set, then the board's, by id (a list's value or a box's state).
  const cases = [
    [{ 'season-points': '25,18,15', 'season-drop-count': '1' }, {}, ['--points', '25,18,15', '--drop', '1']],
    [{ 'season-points': '25,18,15', 'season-drop-count': '1', 'season-fastest-split': '3', 'season-title': 'Club <league> & "friends"' },
      {}, ['--points', '25,18,15', '--drop', '1', '--fastest-split', '3', '--title', 'Club <league> & "friends"']],
    [{ 'season-points': '1', 'season-drop-count': '5', 'season-round-track': false, 'season-with-rounds': true }, {},
      ['--points', '1', '--drop', '5', '--no-round-track', '--with-rounds']],
    // The board's own rules rank each round; its layout lays out the rounds' boards.
    [{ 'season-with-rounds': true }, { 'board-track': 'Monza', 'board-file-names': '1' },
      ['--with-rounds', '--track', 'Monza', '--file-names', 'base']],
    [{}, { 'board-entrant-by-folder': true }, ['--entrant-by', 'folder']],
  ];
  for (const [values, board, args] of cases) {
    const { page, context, problems } = await openSeason(folders);
    const detach = await allowForms(context);
    await setValues(page, values);
    for (const [id, value] of Object.entries(board)) {
      if (typeof value === 'boolean') await page.$eval(`#${id}`, (box, on) => { if (box.checked !== on) box.click(); }, value);
      else await page.select(`#${id}`, value);
    }
    await seasonIs(page, 'ranked');
    await assertForms(page, context, [...args, ...folders], args.join(' '));
    await detach();
    assertNoProblems(problems);
    await context.close();
  }
});

test('a value the tool refuses is refused in its words, and the forms with it, until it is mended', async () => {
  const { page, context, problems } = await openSeason(['week1']);
  const cases = [
    ['season-points', '10,,4', '--points'],
    ['season-points', '10,six', '--points'],
    ['season-drop-count', 'x', '--drop'],
    ['season-fastest-split', '-1', '--fastest-split'],
  ];
  for (const [id, value, option] of cases) {
    const refused = tool([option, value, 'week1'], 2);
    await setValues(page, { [id]: value }, 'refused');
    const status = await page.$eval('#season-status', (p) => p.textContent);
    assert.match(status, /^The season is not ranked: ./);
    assert.ok(refused.stderr.toString().includes(status.replace(/^The season is not ranked: /, '')),
      `${status} is not the tool's ${refused.stderr}`);
    assert.deepEqual(await page.$$eval('#season-view .save button', (buttons) => buttons.map((b) => b.disabled)),
      [true, true, true, true]);
    assert.equal(await page.$eval('#season-standings', (pre) => pre.textContent), '');
    await setValues(page, { [id]: id === 'season-points' ? '10,6,4,3,2,1' : '0' });
  }
  assert.equal(await page.$eval('#season-standings', (pre) => pre.textContent), tool(['week1']).stdout.toString('utf8'));
  assertNoProblems(problems);
  await context.close();
});

test('folders dropped on the view are rounds in the order dropped; a file dropped alone is none', async () => {
  const { page, context, problems } = await openPage(browser);
  await page.click('#season-tab');
  await page.$eval('#season-drop', (drop) => drop.scrollIntoView());
  const zone = await (await page.$('#season-drop')).boundingBox();
  await dropPaths(page, ['week3', 'week1', 'week2/ann.gp3'].map((name) => path.join(dir, name)),
    { x: zone.x + zone.width / 2, y: zone.y + zone.height / 2 });
  await seasonIs(page, 'ranked');
  assert.deepEqual(await roundsShown(page), ['week3: 3 files', 'week1: 3 files']);
  assert.equal(await page.$eval('#season-status', (p) => p.textContent),
    '3 entrants over 2 rounds. A round is a folder: 1 file dropped on its own is not in the season.');
  assert.equal(await page.$eval('#season-standings', (pre) => pre.textContent),
    tool(['week3', 'week1']).stdout.toString('utf8'));
  const files = await page.$$eval('#files-table tbody tr', (rows) => rows.map((row) => row.dataset.file));
  assert.deepEqual(files, ['week3/bob.gp3', 'week3/cat.gp3', 'week3/monza.gp3', 'week1/ann.gp3', 'week1/bob.gp3', 'week1/cat.gp3']);
  assertNoProblems(problems);
  await context.close();
});

test('a round with hidden entries and other files is walked as pitwise --season walks it, picked or dropped', async () => {
  const folders = ['week1', 'unpacked'];
  const args = ['--with-rounds', ...folders];
  assert.match(tool(args).stdout.toString(), new RegExp(`^${UNPACKED_PASSED_OVER} hidden files and folders passed over`, 'm'));
  const ways = [
    ['picked', () => openSeason(folders)],
    ['dropped', async () => {
      const opened = await openPage(browser);
      await opened.page.click('#season-tab');
      await opened.page.$eval('#season-drop', (drop) => drop.scrollIntoView());
      const zone = await (await opened.page.$('#season-drop')).boundingBox();
      await dropPaths(opened.page, folders.map((name) => path.join(dir, name)),
        { x: zone.x + zone.width / 2, y: zone.y + zone.height / 2 });
      await seasonIs(opened.page, 'ranked');
      return opened;
    }],
  ];
  for (const [how, open] of ways) {
    const { page, context, problems } = await open();
    const detach = await allowForms(context);
    await setValues(page, { 'season-with-rounds': true });
    await assertForms(page, context, args, `the rounds ${how}`);
    await detach();
    assertNoProblems(problems);
    await context.close();
  }
});

test('the Season view fits 390 px without sideways scrolling', async () => {
  const { page, context, problems } = await openSeason(['week1', 'week2']);
  await resizeTo(page, { width: 390, height: 900 });
  const layout = await page.evaluate(() => {
    const parts = [...document.querySelectorAll('#season-view button, #season-view input, #season-view label, '
      + '#season-view .board-rules, #season-view .season-region, #season-rounds li')];
    return {
      overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      outside: parts.filter((part) => part.getClientRects().length > 0
        && (part.getBoundingClientRect().left < 0 || part.getBoundingClientRect().right > window.innerWidth))
        .map((part) => part.id || part.textContent),
      small: [...document.querySelectorAll('#season-view button')].filter((button) => button.getClientRects().length > 0
        && button.getBoundingClientRect().height < 44).map((button) => button.textContent),
    };
  });
  assert.deepEqual(layout, { overflow: 0, outside: [], small: [] });
  assertNoProblems(problems);
  await context.close();
});
