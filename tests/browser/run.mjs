#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the browser build of Happy Owl in the system's Chromium (driven by
// playwright-core, which downloads no browser of its own), from a static
// server on 127.0.0.1, and checks what a child and a parent would see and
// hear. Pictures are judged against the headless host: the same program with
// the same --seed and the same keys, stopped at the same key prompt, must
// show the same pixels.
//
//   node tests/browser/run.mjs --site DIR --happyowl PATH [--only NAME]
//
// Ends with status 77 (CTest's "skipped") when Chromium, playwright-core or
// the built site is missing, so the desktop tests run alone without them.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { activityRounds } from './activities.mjs';
import { touchRounds } from './touch.mjs';
import { webappTests } from './webapp.mjs';
import { paceTests } from './pace.mjs';
import { speakerTests } from './speaker.mjs';

const SKIP = 77;
const here = path.dirname(fileURLToPath(import.meta.url));

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const site = path.resolve(option('--site', path.join(here, '../../build-web/site')));
const happyowl = option('--happyowl', '');
const only = option('--only', '');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(SKIP);
}
if (!fs.existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (apt-get install chromium)`);
if (!fs.existsSync(path.join(site, 'index.html')) || !fs.existsSync(path.join(site, 'happyowl.wasm')))
  skip(`no browser build in ${site} (see "Play in a browser" in the README)`);
if (!happyowl || !fs.existsSync(happyowl)) skip('no native happyowl to compare with (--happyowl PATH)');
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (cd tests/browser && npm ci)');
}

// --- the static server ------------------------------------------------------------

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
                '.json': 'application/json', '.png': 'image/png' };
const missing = [];
// A test may answer a request itself (the network off, a file missing or
// slow): serving.hook(name, req, res) returns true when it did.
const serving = { hook: null };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  if (serving.hook && serving.hook(name, req, res)) return;
  const file = path.join(site, path.normalize(name === '/' ? '/index.html' : name));
  if (!file.startsWith(site + path.sep)) { res.writeHead(403); res.end(); return; }
  fs.readFile(file, (err, data) => {
    if (err) { missing.push(name); res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(data);
  });
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// Chromium as root in a closed network: no sandbox, no GPU, none of the
// connections a browser makes by itself.
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

// --- helpers for the tests ----------------------------------------------------------

// A new tab on the page, watched for anything the browser logs as an error;
// contextOptions (Playwright's) make it another device.
async function openPage(query = '', contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true,
                                             ...contextOptions });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => page.problems.push(`request failed: ${r.url()}`));
  page.on('response', (r) => { if (r.status() >= 400) page.problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.happyOwl && window.happyOwl.state === 'start');
  return page;
}

// Starts the program with a key or a tap, and waits for its first key
// prompt (the menu).
async function startProgram(page, by = 'key') {
  if (by === 'tap') await page.touchscreen.tap(512, 766);
  else await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.happyOwl.state === 'running');
  await waitPrompt(page);
}

// Waits until the program waits at a key prompt (the screen then is shown).
async function waitPrompt(page, timeout = 60000) {
  await page.waitForFunction(() => window.happyOwl.keyWait, null, { timeout, polling: 20 });
}

// Types keys one at a time, each at the program's next key prompt. A key is
// a Playwright key name ('a', 'Escape', 'F1', 'Control+y'). The page counts
// the prompts, so a key that the program handles at once and comes back to a
// prompt for is still seen through.
async function typeAtPrompts(page, keys) {
  for (const key of keys) {
    await waitPrompt(page);
    const prompts = await page.evaluate(() => window.happyOwl.prompts);
    await page.keyboard.press(key);
    await page.waitForFunction((n) => window.happyOwl.prompts > n && window.happyOwl.keyWait, prompts,
                               { timeout: 60000, polling: 10 });
  }
}

// The headless host's script name of a Playwright key.
function scriptKey(key) {
  const named = { Escape: 'esc', Enter: 'enter', Backspace: 'backspace', Tab: 'tab', ' ': 'space',
                  ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right' };
  if (named[key]) return named[key];
  if (/^F\d+$/.test(key)) return key.toLowerCase();
  if (/^Control\+[a-z]$/.test(key)) return 'ctrl+' + key.slice(-1);
  if (key === ';') return 'semicolon';
  return key;
}

// The headless host's script for a run: `script` (script lines, as the
// round wrote them) or `keys`, each typed `gap` ms (20 s unless told) after
// the one before, so at the same prompts as in the browser as long as the
// program gets there in that time; then any `mouse` lines.
function headlessScript({ keys = [], script, gap = 20000, mouse = [] }) {
  if (script) return script.join('\n');
  return keys.map((k) => `key ${scriptKey(k)}\nwait ${gap}`).concat(mouse).join('\n');
}

// Runs the headless host on a run's script: the stored pixel values that it
// shows when the script is used up (at the same prompt as the browser) and
// the events it logged up to there.
function headlessRun(run) {
  const { seed, display = 'vga', maxMs = 100000000 } = run;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'owl-browser-'));
  try {
    const dump = path.join(dir, 'screen.pgm');
    const log = path.join(dir, 'events.log');
    const input = path.join(dir, 'script.txt');
    fs.writeFileSync(input, headlessScript(run) + '\n');
    execFileSync(happyowl, ['--headless', '--seed', String(seed), '--display', display, '--speed', '0',
                            '--max-ms', String(maxMs), '--input', input, '--dump-indexed', dump,
                            '--log', log],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    const bytes = fs.readFileSync(dump);
    const header = bytes.toString('latin1', 0, 32).match(/^P5\s+(\d+)\s+(\d+)\s+255\s/);
    const events = fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
    // The run ends at the prompt where the script is used up: the program
    // then silences the speaker and exits, which the browser has not done.
    if (events.length && events[events.length - 1].ev === 'exit') events.pop();
    if (events.length && events[events.length - 1].ev === 'nosound') events.pop();
    return { width: +header[1], height: +header[2], pixels: bytes.subarray(header[0].length), events };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The program's event log so far in the page.
async function browserEvents(page) {
  return page.evaluate(() => window.happyOwl.events);
}

// What the visible canvas shows, one colour a framebuffer pixel (read at
// the centre of each pixel's whole-multiple block).
async function canvasPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const w = picture.width, h = picture.height;
    const sx = canvas.width / w, sy = canvas.height / h;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const colours = new Array(w * h);
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const i = ((Math.floor(y * sy + sy / 2) * canvas.width) + Math.floor(x * sx + sx / 2)) * 4;
        colours[y * w + x] = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      }
    }
    return { width: w, height: h, colours };
  });
}

// The canvas against the stored values: same size, and each stored value
// shown in one colour throughout (a display's palette may show several
// values alike, but never one value in two colours), with at least as many
// colours as the picture has distinct looks. Pixels inside `ignore`
// ({x, y, w, h}: the mouse pointer, drawn over the picture) are left out.
function samePicture(shown, stored, ignore) {
  if (shown.width !== stored.width || shown.height !== stored.height)
    return `canvas picture ${shown.width}x${shown.height}, headless ${stored.width}x${stored.height}`;
  const votes = new Map();
  const skipped = (i) => ignore && (i % shown.width) >= ignore.x && (i % shown.width) < ignore.x + ignore.w &&
                         Math.floor(i / shown.width) >= ignore.y && Math.floor(i / shown.width) < ignore.y + ignore.h;
  for (let i = 0; i < shown.colours.length; i++) {
    if (skipped(i)) continue;
    const key = stored.pixels[i] * 0x1000000 + shown.colours[i];
    votes.set(key, (votes.get(key) || 0) + 1);
  }
  const colourOf = new Map();
  for (const [key, n] of votes) {
    const value = Math.floor(key / 0x1000000);
    if (!colourOf.has(value) || votes.get(value * 0x1000000 + colourOf.get(value)) < n) colourOf.set(value, key % 0x1000000);
  }
  let wrong = 0, first = -1;
  for (let i = 0; i < shown.colours.length; i++) {
    if (skipped(i) || shown.colours[i] === colourOf.get(stored.pixels[i])) continue;
    if (first < 0) first = i;
    wrong++;
  }
  if (wrong) return `${wrong} pixels differ, the first at (${first % shown.width}, ${Math.floor(first / shown.width)})`;
  // Two stored values that differ only where the canvas agrees would hide a
  // blank canvas: an all-black canvas must not pass for a picture.
  const looks = new Set(shown.colours);
  if (looks.size < Math.min(2, new Set(stored.pixels).size)) return 'the canvas shows one colour only';
  return '';
}

// The program's events in the browser against the headless host's, in
// order and field by field; only their times differ (the program's clock,
// real or virtual, and the page's).
function sameEvents(shown, stored) {
  const strip = (e) => { const { t, at, ...rest } = e; return JSON.stringify(rest); };
  const n = Math.max(shown.length, stored.length);
  for (let i = 0; i < n; i++) {
    const a = shown[i] ? strip(shown[i]) : 'nothing', b = stored[i] ? strip(stored[i]) : 'nothing';
    if (a !== b) return `event ${i} of ${shown.length}: the browser logged ${a}, headless ${b}`;
  }
  return '';
}

// The canvas against the headless host's picture after the same script;
// with `sameEvents: true` the page's event log against the headless log too.
// Returns the headless run.
async function expectSamePicture(page, run) {
  const stored = headlessRun(run);
  let problem = samePicture(await canvasPicture(page), stored, run.ignore);
  if (!problem && run.sameEvents) problem = sameEvents(await browserEvents(page), stored.events);
  // OWL_BROWSER_SHOTS=DIR keeps a picture of every screen judged, to look at.
  if (process.env.OWL_BROWSER_SHOTS)
    await page.screenshot({ path: path.join(process.env.OWL_BROWSER_SHOTS, `${run.name || 'picture'}.png`) });
  if (problem) {
    await page.screenshot({ path: path.join(os.tmpdir(), `owl-browser-${run.name || 'failed'}.png`) });
    throw new Error(`${run.name || 'picture'}: ${problem}`);
  }
  return stored;
}

function expectNoProblems(page) {
  if (page.problems.length) throw new Error(page.problems.join('\n'));
}

// CPU seconds used so far by Chromium and every process it started (every
// process below this one: the headless runs are over by then).
function chromiumCpuSeconds() {
  const stats = new Map();  // pid -> { ppid, seconds }
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      stats.set(+pid, { ppid: +fields[1], seconds: (+fields[11] + +fields[12]) / 100 });  // USER_HZ
    } catch { /* gone */ }
  }
  let total = 0;
  for (const [pid, s] of stats) {
    if (pid === process.pid) continue;
    for (let p = s.ppid; p > 1 && stats.has(p); p = stats.get(p).ppid) {
      if (p === process.pid) { total += s.seconds; break; }
    }
  }
  return total;
}

// --- the tests -----------------------------------------------------------------------

const tests = [];
function test(name, body) { tests.push({ name, body }); }
const helpers = { openPage, startProgram, waitPrompt, typeAtPrompts, expectSamePicture, expectNoProblems,
                  headlessRun, canvasPicture, samePicture, sameEvents, browserEvents, browser, origin, serving, site, happyowl };

test('starts on a key with the welcome heard, and shows the menu', async () => {
  const page = await openPage('?seed=7');
  if (await page.evaluate(() => window.happyOwl.frames) !== 0) throw new Error('the program ran before the start key');
  await startProgram(page);
  await expectSamePicture(page, { name: 'menu', keys: [], seed: 7 });
  // The welcome clip went through the audio graph, and it was not silence.
  await page.waitForFunction(() => window.happyOwl.audio.played > 16572 && window.happyOwl.audio.peak > 0.05,
                             null, { timeout: 10000 });
  const clip = await page.evaluate(() => window.happyOwl.events.find((e) => e.ev === 'clip'));
  if (!clip || clip.name !== 'TTWELCOME') throw new Error(`no welcome clip: ${JSON.stringify(clip)}`);
  // It was heard soon after the program asked for it (the clips start
  // speaking within 3 ms; the rest is the browser's output path).
  const onset = await page.evaluate((at) => window.happyOwl.audio.onsets.find((t) => t >= at), clip.at);
  if (onset === undefined || onset - clip.at > 150) throw new Error(`welcome heard ${onset - clip.at} ms after it was asked for`);
  console.log(`  the welcome was heard ${(onset - clip.at).toFixed(0)} ms after the program asked for it`);
  expectNoProblems(page);
  await page.context().close();
});

test('Esc then Y shows the goodbye screen, and play again starts anew', async () => {
  const page = await openPage('?seed=3');
  await startProgram(page);
  await typeAtPrompts(page, ['Escape']);
  await page.keyboard.press('y');
  await page.waitForFunction(() => window.happyOwl.state === 'goodbye');
  if (await page.evaluate(() => window.happyOwl.status) !== 0) throw new Error('exit status not 0');
  if (!await page.isVisible('text=Play again')) throw new Error('no play again button');
  await page.click('text=Play again');
  await page.waitForFunction(() => window.happyOwl.state === 'running');
  await waitPrompt(page);
  await expectSamePicture(page, { name: 'menu-again', keys: [], seed: 3 });
  expectNoProblems(page);
  await page.context().close();
});

test('sound: made while the files load, running from the start tap, a tap\'s clip in the next quantum', async () => {
  const page = await openPage('?seed=5', { isMobile: true });
  // The audio graph is ready at the start screen, waiting for the gesture.
  const before = await page.evaluate(() => window.happyOwl.audio);
  if (before.state !== 'suspended' && before.state !== 'running') throw new Error(`audio at the start screen: ${before.state}`);
  await page.touchscreen.tap(512, 700);
  await page.waitForFunction(() => window.happyOwl.state === 'running');
  if (await page.evaluate(() => window.happyOwl.audio.state) !== 'running') throw new Error('the start tap did not start the sound');
  await waitPrompt(page);
  // A tap on a key whose answer is a clip: its event reaches the renderer,
  // which puts the clip's first sound in the very quantum it renders next.
  const was = await page.evaluate(() => window.happyOwl.audio);
  await page.getByRole('button', { name: 'J', exact: true }).tap();
  await page.waitForFunction((n) => window.happyOwl.audio.clips > n, was.clips);
  await page.waitForTimeout(200);
  const now = await page.evaluate(() => window.happyOwl.audio);
  if (now.clipsAtOnce - was.clipsAtOnce !== now.clips - was.clips)
    throw new Error(`of ${now.clips - was.clips} clips after the tap, ${now.clipsAtOnce - was.clipsAtOnce} sounded at once`);
  // Some seconds of silence later the sound still runs, ready for the next key.
  await page.waitForTimeout(3000);
  if (await page.evaluate(() => window.happyOwl.audio.state) !== 'running') throw new Error('the sound rested after a short silence');
  expectNoProblems(page);
  await page.context().close();
});

test('sound without an audio worklet: the same renderer in a script processor', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => { delete window.AudioWorkletNode; });
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(`page error: ${e.message}`));
  await page.goto(`${origin}/?seed=7`);
  await page.waitForFunction(() => window.happyOwl.state === 'start');
  await startProgram(page);
  await page.waitForFunction(() => window.happyOwl.audio.played > 16572 && window.happyOwl.audio.peak > 0.05,
                             null, { timeout: 10000 });
  expectNoProblems(page);
  await context.close();
});

test('two-colour displays: the menu and Press the letter on CGA and Hercules', async () => {
  for (const display of ['cga', 'herc']) {
    const page = await openPage(`?seed=4&speed=0&display=${display}`);
    await startProgram(page);
    await expectSamePicture(page, { name: `menu-${display}`, keys: [], seed: 4, display });
    await typeAtPrompts(page, ['d']);
    await expectSamePicture(page, { name: `press-the-letter-${display}`, keys: ['d'], seed: 4, display });
    // Two colours on the canvas, and the background (stored 0) black on
    // Hercules, whatever the program sets the background colour to.
    const shown = await canvasPicture(page);
    const stored = headlessRun({ keys: ['d'], seed: 4, display });
    const looks = new Set(shown.colours);
    if (looks.size !== 2) throw new Error(`${display}: ${looks.size} colours on the canvas`);
    const background = shown.colours[stored.pixels.indexOf(0)];
    if (display === 'herc' && background !== 0) throw new Error(`herc: background shows ${background.toString(16)}`);
    expectNoProblems(page);
    await page.context().close();
  }
});

test('starts on a tap and idles at the menu on almost no CPU', async () => {
  const page = await openPage('?seed=1');
  await startProgram(page, 'tap');
  await page.waitForTimeout(1500);  // the welcome's sound has ended; the audio runs on in silence
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const t0 = await taskSeconds(), c0 = chromiumCpuSeconds(), w0 = Date.now();
  await page.waitForTimeout(10000);
  const tab = (await taskSeconds() - t0) / ((Date.now() - w0) / 1000);
  const all = (chromiumCpuSeconds() - c0) / ((Date.now() - w0) / 1000);
  console.log(`  idle at the menu: the tab's main thread ${(tab * 100).toFixed(2)} % of a core, ` +
              `all of Chromium ${(all * 100).toFixed(2)} %`);
  if (tab > 0.01) throw new Error(`the tab used ${(tab * 100).toFixed(2)} % of a core at the menu`);
  // The sound keeps running at the menu, ready for the next key, for a
  // minute of silence: a running audio context and its worklet cost
  // Chromium's audio threads 3 to 4.5 % of a core here (0.5 % without them).
  if (all > 0.08) throw new Error(`Chromium used ${(all * 100).toFixed(2)} % of a core at the menu`);
  expectNoProblems(page);
  await page.context().close();
});

for (const round of activityRounds) test(round.name, () => round.run(helpers));
for (const round of touchRounds) test(round.name, () => round.run(helpers));
for (const t of webappTests) test(t.name, () => t.run(helpers));
for (const t of paceTests) test(t.name, () => t.run(helpers));
for (const t of speakerTests) test(t.name, () => t.run(helpers));

// --- run them ---------------------------------------------------------------------

let failed = 0;
for (const t of tests) {
  if (only && !t.name.includes(only)) continue;
  const started = Date.now();
  try {
    await t.body();
    console.log(`ok - ${t.name} (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${t.name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  }
}
if (missing.length) {
  failed++;
  console.log(`not ok - the page asked for files that are not there: ${missing.join(', ')}`);
}
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
