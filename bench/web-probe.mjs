#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the browser build in the system's Chromium: the bytes a visit
// transfers (as served, and gzip-compressed as most web hosts send them),
// the time from the page's start to its start screen, from the start key to
// the first picture and to the menu's key prompt (each the median of
// fresh, uncached visits), and the tab's CPU while idle at the menu.
//
//   node bench/web-probe.mjs [--site build-web/site] [--runs 5] [--taps 10] [--happyowl build/happyowl]
//                            [--song] [--pace build/happyowl]
//
// Then, on a tablet (touch emulation at 1024x768), from a tap on an
// on-screen key in Say the alphabet (C) to the letter heard at the output,
// over --taps taps, beside the browser's own output path (a bare
// AudioContext's output and base latency in the same page); and from the
// start tap to the welcome heard, beside the welcome's time in the headless
// run of the native program (--happyowl; from the program's start).
// With --song it plays the ABC song (B, about 30 s) and says how many sound
// events came to the audio worklet after their time meanwhile (run it with
// the machine loaded to see a slow tablet's case). With --pace it also plays
// a round (bench/pace.mjs) in the tab and in the given native program
// headless, and compares the program's pace, stretch by stretch; it then
// also says how many sound events came late in that round. Needs Chromium
// and tests/browser's npm packages (npm ci there).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
};
const site = path.resolve(option('--site', path.join(here, '../build-web/site')));
const runs = +option('--runs', 5);
const paceProgram = option('--pace', '');
const taps = +option('--taps', 10);
const nativeProgram = option('--happyowl', path.join(here, '../build/happyowl'));
const song = process.argv.includes('--song');
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const { chromium } = require('playwright-core');

let served = 0, servedGzip = 0;
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://localhost').pathname;
  const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
  fs.readFile(file, (err, data) => {
    if (err) { res.writeHead(404); res.end(); return; }
    served += data.length;
    servedGzip += zlib.gzipSync(data, { level: 6 }).length;
    const type = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' }[path.extname(file)];
    res.writeHead(200, { 'Content-Type': type || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const rows = { startScreen: [], firstPicture: [], firstPrompt: [], latency: [] };

// From the program asking for a clip to the clip's first audible sample at
// the output (the clips start speaking within 3 ms), for each clip asked
// for after a silence.
async function clipLatencies(page) {
  return page.evaluate(() => {
    const { events, audio } = window.happyOwl;
    return events.filter((e) => e.ev === 'clip').map((e) => {
      const onset = audio.onsets.find((t) => t >= e.at);
      return onset === undefined ? null : onset - e.at;
    }).filter((x) => x !== null && x < 1000);
  });
}
let bytes = 0, bytesGzip = 0, idle = 0, late = 0;
for (let r = 0; r < runs; r++) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  served = servedGzip = 0;
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.happyOwl.state === 'start');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.happyOwl.keyWait, null, { polling: 10 });
  const t = await page.evaluate(() => window.happyOwl.times);
  rows.startScreen.push(t.startScreen);
  rows.firstPicture.push(t.firstPicture - t.gesture);
  rows.firstPrompt.push(t.firstPrompt - t.gesture);
  // A key that is no menu letter: the program says which keys are.
  await page.keyboard.press('j');
  await page.waitForFunction(() => window.happyOwl.events.filter((e) => e.ev === 'clip').length >= 2);
  await page.waitForTimeout(500);
  rows.latency.push(...await clipLatencies(page));
  late += await page.evaluate(() => window.happyOwl.audio.late);
  bytes = served;
  bytesGzip = servedGzip;
  if (r === 0) {
    await page.waitForTimeout(1500);
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const t0 = await task();
    await page.waitForTimeout(10000);
    idle = (await task() - t0) / 10;
  }
  await context.close();
}
console.log(`site ${site}`);
if (runs > 0) {
  console.log(`transferred: ${(bytes / 1024).toFixed(0)} KiB as served, ${(bytesGzip / 1024).toFixed(0)} KiB gzip-compressed`);
  console.log(`page start to start screen: ${median(rows.startScreen).toFixed(0)} ms (median of ${runs})`);
  console.log(`start key to first picture: ${median(rows.firstPicture).toFixed(0)} ms`);
  console.log(`start key to the menu's key prompt: ${median(rows.firstPrompt).toFixed(0)} ms (the welcome clip plays first)`);
  console.log(`clip asked for to its first sound at the output: median ${median(rows.latency).toFixed(0)} ms, ` +
              `worst ${Math.max(...rows.latency).toFixed(0)} ms (${rows.latency.length} clips; ` +
              `includes the browser's own output delay); sound events that came late: ${late}`);
  console.log(`idle at the menu: the tab's main thread ${(idle * 100).toFixed(2)} % of a core`);
}

// The browser's own output path in this page: a bare AudioContext's output
// and base latency, once it runs (ms).
async function outputPathMs(page) {
  return page.evaluate(async () => {
    const ctx = new AudioContext({ latencyHint: 'interactive' });
    await ctx.resume();
    await new Promise((resolve) => setTimeout(resolve, 300));
    const ms = ((ctx.outputLatency || 0) + (ctx.baseLatency || 0)) * 1000;
    await ctx.close();
    return ms;
  });
}

// The welcome clip's time in the headless run, from the program's start (ms).
function headlessWelcomeMs() {
  if (!fs.existsSync(nativeProgram)) return null;
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'welcome-')), 'headless.jsonl');
  execFileSync(nativeProgram, ['--headless', '--seed', '7', '--data', path.join(here, '../data'), '--keys', 'wait 3000',
                               '--log', log]);
  const clip = fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l))
    .find((e) => e.ev === 'clip');
  fs.rmSync(path.dirname(log), { recursive: true });
  return clip ? clip.t : null;
}

if (taps > 0) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7`);
  await page.waitForFunction(() => window.happyOwl.state === 'start');
  // Every tap's time, as the page sees it.
  await page.evaluate(() => {
    window.probeTaps = [];
    window.addEventListener('pointerdown', (e) => window.probeTaps.push(e.timeStamp), true);
  });
  await page.touchscreen.tap(512, 700);
  await page.waitForFunction(() => window.happyOwl.keyWait, null, { polling: 10, timeout: 60000 });
  const welcome = await page.evaluate(() => {
    const { times, events, audio } = window.happyOwl;
    const clip = events.find((e) => e.ev === 'clip');
    const onset = clip && audio.onsets.find((t) => t >= clip.at);
    return onset === undefined ? null : onset - times.gesture;
  });
  const key = (label) => page.getByRole('button', { name: label, exact: true });
  await key('C').tap();
  const heard = [];
  for (let i = 0; i < taps; i++) {
    const prompts = await page.evaluate(() => window.happyOwl.prompts);
    await page.waitForFunction((n) => window.happyOwl.keyWait && window.happyOwl.prompts > n, prompts - 1,
                               { polling: 10, timeout: 60000 });
    await page.waitForTimeout(300);  // the letter said on its way in has died away
    await key('A').tap();
    await page.waitForTimeout(600);
    heard.push(await page.evaluate(() => {
      const tap = window.probeTaps[window.probeTaps.length - 1];
      const onset = window.happyOwl.audio.onsets.find((t) => t >= tap);
      return onset === undefined ? null : onset - tap;
    }));
  }
  const outputMs = await outputPathMs(page);
  const audio = await page.evaluate(() => window.happyOwl.audio);
  await context.close();
  const got = heard.filter((x) => x !== null);
  console.log(`tablet, a tap on a key in Say the alphabet to the letter heard: median ${median(got).toFixed(0)} ms ` +
              `(${Math.min(...got).toFixed(0)}-${Math.max(...got).toFixed(0)}, ${got.length} of ${taps} taps heard); ` +
              `the browser's own output path ${outputMs.toFixed(0)} ms; sound events that came late: ${audio.late ?? 'not counted'} ` +
              `(the latest by ${(audio.latestMs || 0).toFixed(1)} ms)`);
  const headless = headlessWelcomeMs();
  console.log(`the welcome heard ${welcome === null ? 'never' : welcome.toFixed(0) + ' ms'} after the start tap` +
              (headless === null ? '' : `; in the headless run it starts ${headless.toFixed(0)} ms after the program's start`));
}

if (song) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7`);
  await page.waitForFunction(() => window.happyOwl.state === 'start');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.happyOwl.keyWait, null, { polling: 10, timeout: 60000 });
  const before = await page.evaluate(() => window.happyOwl.audio.late);
  await page.keyboard.press('b');
  await page.waitForFunction(() => !window.happyOwl.keyWait, null, { polling: 10 });
  await page.waitForFunction(() => window.happyOwl.keyWait, null, { polling: 50, timeout: 120000 });
  const audio = await page.evaluate(() => window.happyOwl.audio);
  console.log(`the ABC song: ${audio.late - before} sound events came late (the latest by ${audio.latestMs.toFixed(1)} ms)`);
  await context.close();
}

if (paceProgram) {
  const { paceRound, headlessKeys, comparePace, paceTable } = await import('./pace.mjs');
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'pace-')), 'headless.jsonl');
  execFileSync(paceProgram, ['--headless', '--seed', '7', '--keys', headlessKeys(), '--log', log,
                             '--max-ms', '1000000']);
  const headless = fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
  fs.rmSync(path.dirname(log), { recursive: true });
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?seed=7`);
  await page.waitForFunction(() => window.happyOwl.state === 'start');
  await page.keyboard.press('Enter');
  for (const [ms, key] of paceRound) {
    await page.waitForTimeout(ms);
    await page.keyboard.press(key);
  }
  await page.waitForTimeout(5000);
  const { events, audio } = await page.evaluate(() => window.happyOwl);
  console.log(paceTable(comparePace(headless, events), 'browser'));
  console.log(`in that round ${audio.late} sound events came late (the latest by ${audio.latestMs.toFixed(1)} ms)`);
  await context.close();
}
await browser.close();
server.close();
