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

// Puts the files on the page's file input and waits until the page has read them all.
export async function chooseFiles(page, paths) {
  const runs = await page.evaluate(() => Number(document.body.dataset.runs || 0));
  const input = await page.$('#file-input');
  await input.uploadFile(...paths);
  await waitForRun(page, runs + 1);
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
