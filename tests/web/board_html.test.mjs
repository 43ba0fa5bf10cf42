// The board's HTML page (pitwise --board --html) in headless Chromium, opened
// from disk: it runs no script and makes no request, and every name a file
// brings, file names and drivers' names made of markup included, shows as
// text in the table.
//
//   PITWISE_NATIVE_TOOL  the native pitwise (build/release/src/pitwise)
//   PITWISE_EXAMPLES     the examples folder
//   PITWISE_BROWSER      the Chromium to drive (/usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launchBrowser } from './browser.mjs';
import { fileOf, imageOf, withWordReplaced } from './gp3_files.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const HOTLAP_LAP_MS = 105337;  // the examples' hotlap time, 1:45.337
const EXAMPLE_DRIVER = 'Gia Greystone';  // the player's driver in the example hotlaps

// A driver's name that would fetch an image if it were read as markup.
const MARKUP_DRIVER = '<img src=y>';
const NAMES = {
  imageTag: '<img src=x onerror=alert(1)>.gp3',
  scriptTag: '<script src=z>alert(1)<script>.gp3',
  quotes: 'a|b "q" & \'x\'.gp3',
  letters: 'Brücke.gp3',
};

let dir;
let browser;

// The file with the driver's name replaced in its image by `name` (no
// longer than the name it replaces: the rest of the slot is zeroed).
function withDriver(file, name) {
  const image = imageOf(file);
  const from = new TextEncoder().encode(EXAMPLE_DRIVER);
  const to = new TextEncoder().encode(name);
  assert.ok(to.length <= from.length);
  let at = -1;
  for (let i = 0; at < 0 && i + from.length <= image.length; ++i) {
    if (from.every((b, k) => image[i + k] === b)) at = i;
  }
  assert.notEqual(at, -1, `no ${EXAMPLE_DRIVER} in the image`);
  image.fill(0, at, at + from.length);
  image.set(to, at);
  return fileOf(file, image);
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-board-test-'));
  const example = (name) => new Uint8Array(fs.readFileSync(path.join(EXAMPLES, name)));
  const files = new Map([
    [NAMES.imageTag, withDriver(example('hotlap-113.gp3'), MARKUP_DRIVER)],
    [NAMES.quotes, example('hotlap-100.gp3')],
    [NAMES.letters, withWordReplaced(example('hotlap-100.gp3'), HOTLAP_LAP_MS, 104999)],
    [NAMES.scriptTag, example('race-100.gp3')],
  ]);
  for (const [name, bytes] of files) fs.writeFileSync(path.join(dir, name), bytes);
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (dir) fs.rmSync(dir, { recursive: true, force: true });
});

test('the board page runs no script, makes no request and shows every name as text', async () => {
  const names = Object.values(NAMES);
  const run = spawnSync(TOOL, ['--board', '--html', '--', ...names], { cwd: dir });
  assert.equal(run.error, undefined, `cannot run ${TOOL}: ${run.error}`);
  assert.equal(run.status, 0, run.stderr.toString());
  const pagePath = path.join(dir, 'board.html');
  fs.writeFileSync(pagePath, run.stdout);

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const url = pathToFileURL(pagePath).href;
  const requests = [];
  const errors = [];
  page.on('request', (request) => { if (request.url() !== url) requests.push(request.url()); });
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => errors.push(`console ${message.type()}: ${message.text()}`));
  page.on('dialog', async (dialog) => { errors.push(`dialog: ${dialog.message()}`); await dialog.dismiss(); });
  await page.goto(url, { waitUntil: 'load' });

  const shown = await page.evaluate(() => ({
    scripts: document.scripts.length,
    images: document.images.length,
    tags: [...new Set([...document.querySelectorAll('*')].map((element) => element.localName))].sort(),
    handlers: [...document.querySelectorAll('*')].flatMap((element) =>
      [...element.attributes].map((attribute) => attribute.name).filter((name) => name.startsWith('on'))),
    policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
    titles: [...document.querySelectorAll('h2')].map((h2) => h2.textContent),
    tables: [...document.querySelectorAll('table')].map((table) => {
      const columns = [...table.querySelectorAll('thead th')].map((th) => th.textContent);
      return [...table.querySelectorAll('tbody tr')].map((tr) =>
        Object.fromEntries([...tr.cells].map((td, i) => [columns[i], td.textContent])));
    }),
  }));

  assert.equal(shown.scripts, 0, 'the page holds a script');
  assert.equal(shown.images, 0, 'a name became an image');
  assert.deepEqual(shown.handlers, [], 'a name became an event handler');
  const pageTags = ['body', 'div', 'h1', 'h2', 'head', 'html', 'meta', 'p', 'section', 'style', 'table', 'tbody', 'td',
    'th', 'thead', 'title', 'tr'];
  assert.deepEqual(shown.tags.filter((tag) => !pageTags.includes(tag)), [], 'a name became an element');
  assert.match(shown.policy ?? '', /default-src 'none'/);
  assert.deepEqual(shown.titles, ['Spa-Francorchamps', 'Left out']);

  const [ranked, leftOut] = shown.tables;
  assert.deepEqual(ranked.map((row) => [row.Pos, row.Driver, row.File]), [
    ['1', 'Gia Greystone', NAMES.letters],
    ['2', MARKUP_DRIVER, NAMES.imageTag],
  ]);
  assert.deepEqual(leftOut.map((row) => [row.File, row.Reason]), [
    [NAMES.scriptTag, 'not a hotlap: a saved game'],
    [NAMES.quotes, `not this driver's best (${NAMES.letters} is)`],
  ]);

  assert.deepEqual(requests, [], 'the page made requests');
  assert.deepEqual(errors, [], 'the page ran something');
  await context.close();
});
