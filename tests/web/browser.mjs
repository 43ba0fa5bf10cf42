// Headless Chromium for the web page's tests and measurements: the
// machine's own browser (nothing is downloaded), a fresh empty profile,
// watchers that record every request and script error of a page, and a way
// into the page's reader workers, where the files are read.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

export const PAGE = process.env.PITWISE_PAGE ?? path.resolve('../../build/web/pitwise.html');
export const BROWSER = process.env.PITWISE_BROWSER ?? '/usr/bin/chromium';

export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses root
  const browser = await puppeteer.launch({
    executablePath: BROWSER, headless: true, ignoreDefaultArgs: true, pipe: true, args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens the page from disk in a context of its own and waits for its reader.
// `problems.requests` gets every request other than the page itself and
// data:/blob: URLs; `problems.errors` every script error and console error.
export async function openPage(browser, { beforeLoad } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const url = pathToFileURL(PAGE).href;
  const problems = { requests: [], errors: [] };
  page.on('request', (request) => {
    const target = request.url();
    if (target !== url && !target.startsWith('data:') && !target.startsWith('blob:')) problems.requests.push(target);
  });
  page.on('pageerror', (error) => problems.errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') problems.errors.push(`console: ${message.text()}`);
  });
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await page.waitForSelector('body[data-state="ready"]');
  return { page, context, problems };
}

// Sets the page's window to `viewport` and waits until the page has laid
// itself out for it (the page learns of a new width from a resize event,
// which the browser sends with the next frame).
export async function resizeTo(page, viewport) {
  await page.setViewport(viewport);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Puts the files on the page's file input and waits until the page has read them all.
export async function chooseFiles(page, paths) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
  const input = await page.$('#file-input');
  await input.uploadFile(...paths);
  await waitForRun(page, runs + 1);
}

// Drops files and folders (`paths`) on the page at (x, y), as the system's
// file manager drops them, through DevTools' drag and drop.
export async function dropPaths(page, paths, { x = 200, y = 300 } = {}) {
  const session = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await session.send('Input.dispatchDragEvent', { type, x, y, data });
  await session.detach();
}

export async function waitForRun(page, runs, timeout = 120000) {
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) >= n, { timeout, polling: 20 }, runs);
}

// Runs `fn` (with `args`) in each of the page's reader workers and gives
// back what each returned.
export async function inReaders(page, fn, ...args) {
  const count = await page.evaluate(() => Number(document.body.dataset.readers));
  for (let waited = 0; page.workers().length < count; waited += 20) {
    if (waited > 10000) throw new Error(`the page has ${page.workers().length} of its ${count} reader workers`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return Promise.all(page.workers().map((worker) => worker.evaluate(fn, ...args)));
}

// Lets the pages of `context` save downloads into `folder`, each under its
// download's id, and gives `saved(click)`: does `click`, waits until the
// download it starts is complete, and gives its suggested name and bytes.
// Chromium reports a download complete (DevTools' download events) once it
// has written the whole file; the file's size is checked against the bytes
// reported before it is read.
export async function allowDownloads(browser, context, folder, timeout = 20000) {
  const session = await browser.target().createCDPSession();
  const begun = new Map();     // id: suggested name
  const finished = new Map();  // id: { state, bytes }
  session.on('Browser.downloadWillBegin', (event) => begun.set(event.guid, event.suggestedFilename));
  session.on('Browser.downloadProgress', (event) => {
    if (event.state !== 'inProgress') finished.set(event.guid, { state: event.state, bytes: event.receivedBytes });
  });
  await session.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName', browserContextId: context.id, downloadPath: folder, eventsEnabled: true,
  });
  const pause = () => new Promise((resolve) => setTimeout(resolve, 20));
  const saved = async (click) => {
    const before = new Set(begun.keys());
    await click();
    const started = Date.now();
    const waitFor = async (what, done) => {
      while (!done()) {
        if (Date.now() - started > timeout) throw new Error(`no download: ${what} after ${timeout} ms`);
        await pause();
      }
    };
    let id;
    await waitFor('none began', () => (id = [...begun.keys()].find((guid) => !before.has(guid))) !== undefined);
    await waitFor(`${begun.get(id)} did not end`, () => finished.has(id));
    const { state, bytes } = finished.get(id);
    if (state !== 'completed') throw new Error(`the download of ${begun.get(id)} was ${state}`);
    const file = path.join(folder, id);
    await waitFor(`${begun.get(id)} is not on disk whole`, () => fs.existsSync(file) && fs.statSync(file).size === bytes);
    return { name: begun.get(id), bytes: fs.readFileSync(file) };
  };
  return { saved, detach: () => session.detach() };
}
