// Measures the web page: its size, the time from opening it to a ready
// reader, and the time to show 200 files in headless Chromium, beside the
// native tool's time for the same files. Not a test: it prints figures.
//
//   node measure.mjs [FILES=200] [ROUNDS=5]
//   PITWISE_PAGE, PITWISE_NATIVE_TOOL, PITWISE_EXAMPLES as for the tests
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { PAGE, chooseFiles, launchBrowser, openPage } from './browser.mjs';

const TOOL = process.env.PITWISE_NATIVE_TOOL ?? path.resolve('../../build/release/src/pitwise');
const EXAMPLES = process.env.PITWISE_EXAMPLES ?? path.resolve('../../examples');
const fileCount = Number(process.argv[2] ?? 200);
const rounds = Number(process.argv[3] ?? 5);

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// The examples over and over, under names of their own.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pitwise-web-measure-'));
const examples = fs.readdirSync(EXAMPLES).filter((name) => name.endsWith('.gp3')).sort();
const names = [];
for (let i = 0; i < fileCount; ++i) {
  const name = `file-${String(i).padStart(4, '0')}-${examples[i % examples.length]}`;
  fs.copyFileSync(path.join(EXAMPLES, examples[i % examples.length]), path.join(dir, name));
  names.push(name);
}

function nativeMs(args) {
  const times = [];
  for (let r = 0; r < rounds; ++r) {
    const start = process.hrtime.bigint();
    const run = spawnSync(TOOL, [...args, ...names], { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
    if (run.error) throw run.error;
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

const browser = await launchBrowser();
try {
  const openTimes = [];
  const showTimes = [];
  const inPageTimes = [];
  for (let r = 0; r < rounds; ++r) {
    let start = performance.now();
    const { page, context } = await openPage(browser);
    openTimes.push(performance.now() - start);
    start = performance.now();
    await chooseFiles(page, names.map((name) => path.join(dir, name)));
    showTimes.push(performance.now() - start);
    inPageTimes.push(Number(await page.evaluate(() => document.body.dataset.runMs)));
    const shown = await page.$$eval('pre[data-file]', (pres) => pres.length);
    if (shown !== fileCount) throw new Error(`the page showed ${shown} of ${fileCount} files`);
    await context.close();
  }
  const kib = (bytes) => (bytes / 1024).toFixed(1);
  console.log(`page: ${PAGE}, ${fs.statSync(PAGE).size} bytes (${kib(fs.statSync(PAGE).size)} KiB)`);
  console.log(`${fileCount} files (${examples.join(', ')} in turn), median of ${rounds} rounds:`);
  console.log(`  page, open to reader ready:        ${median(openTimes).toFixed(0)} ms`);
  console.log(`  page, files chosen to all shown:   ${median(showTimes).toFixed(0)} ms (of which reading and showing in the page: ${median(inPageTimes).toFixed(0)} ms)`);
  console.log(`  native tool, text report:          ${nativeMs([]).toFixed(0)} ms`);
  console.log(`  native tool, --csv:                ${nativeMs(['--csv']).toFixed(0)} ms`);
} finally {
  await browser.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
