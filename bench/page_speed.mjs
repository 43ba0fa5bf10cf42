// Speed of the web page in headless Chromium, beside the command line's for
// the same files: how long after the files are chosen the page shows them
// all, and the longest task it runs on its main thread meanwhile (a task
// over 100 ms is a freeze a player notices). Not a test: it prints figures.
//
//   node bench/page_speed.mjs [COUNTS=200,2000] [ROUNDS=5]
//
// Needs the web build (PITWISE_PAGE, default build/web/pitwise.html), the
// native tool (PITWISE_NATIVE_TOOL, default build/release/src/pitwise), the
// examples (PITWISE_EXAMPLES) and the browser tests' node modules
// (cd tests/web && npm ci). The files are the four examples in turn, under
// names of their own. Goals: 200 files shown within 0.5 s of choosing them;
// 2,000 files with no task over 100 ms.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
process.env.PITWISE_PAGE ??= path.join(root, 'build/web/pitwise.html');
const { PAGE, launchBrowser, openPage, waitForRun } = await import(path.join(root, 'tests/web/browser.mjs'));

const TOOL = path.resolve(process.env.PITWISE_NATIVE_TOOL ?? path.join(root, 'build/release/src/pitwise'));
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.join(root, 'examples');
const counts = (process.argv[2] ?? '200,2000').split(',').map(Number);
const rounds = Number(process.argv[3] ?? 5);

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// Before the page's own script: the time of the choice (the file input's
// change event, seen first), the time the last file is shown (the frame
// painted after the page says it is done) and every long task (over 50 ms)
// with its start. The tasks that start before the choice are the browser's putting
// the files on the input (here done by the browser's remote control), before
// any of the page's code runs: they are counted apart.
function watchPage() {
  window.speed = { chosen: 0, shown: 0, longTasks: [] };
  window.addEventListener('change', () => { window.speed.chosen = performance.now(); }, true);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.speed.longTasks.push([entry.startTime, entry.duration]);
  }).observe({ type: 'longtask', buffered: true });
  new MutationObserver(() => {
    if (document.body.dataset.state !== 'done') return;
    requestAnimationFrame(() => setTimeout(() => { window.speed.shown = performance.now(); }, 0));
  }).observe(document, { subtree: true, attributeFilter: ['data-state'] });
}

function nativeMs(args, names, cwd) {
  const times = [];
  for (let r = 0; r < rounds; ++r) {
    const start = process.hrtime.bigint();
    const run = spawnSync(TOOL, [...args, ...names], { cwd, stdio: ['ignore', 'ignore', 'inherit'] });
    if (run.error) throw run.error;
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-page-speed-'));
const examples = fs.readdirSync(EXAMPLES).filter((name) => name.endsWith('.gp3')).sort();
const browser = await launchBrowser();
try {
  console.log(`page: ${PAGE} (${(fs.statSync(PAGE).size / 1024).toFixed(1)} KiB); tool: ${TOOL}`);
  console.log(`files: ${examples.join(', ')} in turn; median of ${rounds} rounds (longest task: the worst round)`);
  for (const count of counts) {
    const names = [];
    for (let i = 0; i < count; ++i) {
      const name = `${String(i).padStart(4, '0')}-${examples[i % examples.length]}`;
      fs.copyFileSync(path.join(EXAMPLES, examples[i % examples.length]), path.join(dir, name));
      names.push(name);
    }
    const shownMs = [];
    const longest = [];
    const choosing = [];
    let overLimit = 0;
    let peakHeld = 0;
    for (let r = 0; r < rounds; ++r) {
      const { page, context } = await openPage(browser, { beforeLoad: (p) => p.evaluateOnNewDocument(watchPage) });
      await page.evaluate(() => { window.speed.longTasks.length = 0; });  // the page's start is not the run
      const input = await page.$('#file-input');
      await input.uploadFile(...names.map((name) => path.join(dir, name)));
      await waitForRun(page, 1);
      await page.waitForFunction(() => window.speed.shown > 0, { polling: 20 });
      const speed = await page.evaluate(() => window.speed);
      peakHeld = Math.max(peakHeld, await page.evaluate(() => Number(document.body.dataset.peakHeldBytes)));
      const shown = await page.$$eval('#files-table tbody tr', (rows) => rows.length);
      if (shown !== count) throw new Error(`the page showed ${shown} of ${count} files`);
      shownMs.push(speed.shown - speed.chosen);
      const before = (task) => task[0] < speed.chosen;
      const pageTasks = speed.longTasks.filter((task) => !before(task)).map((task) => task[1]);
      longest.push(Math.max(0, ...pageTasks));
      overLimit += pageTasks.filter((ms) => ms > 100).length;
      choosing.push(speed.longTasks.filter(before).reduce((sum, task) => sum + task[1], 0));
      await context.close();
    }
    const csvMs = nativeMs(['--csv'], names, dir);
    const textMs = nativeMs([], names, dir);
    for (const name of names) fs.rmSync(path.join(dir, name));
    console.log(`${count} files:`);
    console.log(`  page, chosen to all shown:   ${median(shownMs).toFixed(0)} ms`);
    const worst = Math.max(...longest);
    console.log(`  page, longest task:          ${worst > 0 ? `${worst.toFixed(0)} ms` : 'none over 50 ms'}`
      + ` (tasks over 100 ms in all rounds: ${overLimit})`);
    console.log(`  browser, putting the files on the input, before the page runs: ${median(choosing).toFixed(0)} ms`);
    console.log(`  page, most file bytes held at once: ${(peakHeld / 1024 / 1024).toFixed(1)} MiB`);
    console.log(`  pitwise --csv, same files:   ${csvMs.toFixed(0)} ms`);
    console.log(`  pitwise (text), same files:  ${textMs.toFixed(0)} ms`);
  }
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
