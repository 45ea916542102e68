// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pace in the tab: the stretches between keys take as long as
// on the headless host's virtual clock (the same seed, the same keys), within
// 3 %, however the browser holds its timers (bench/pace.mjs times them).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { comparePace, paceTable } from '../../bench/pace.mjs';

// The headless run's log, paced (no --speed 0), keys 40 s apart.
function pacedHeadlessLog(happyowl, seed, keys) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'owl-pace-'));
  try {
    const log = path.join(dir, 'events.log');
    execFileSync(happyowl, ['--headless', '--seed', String(seed), '--log', log,
                            '--keys', keys.map((k) => `wait 1000;key ${k};wait 40000`).join(';')],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    return fs.readFileSync(log, 'utf8').split('\n').filter((l) => l).map((l) => JSON.parse(l));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export const paceTests = [{
  name: 'keeps the program\'s pace: Say the alphabet\'s first letter as long as headless',
  async run({ openPage, startProgram, typeAtPrompts, expectNoProblems, happyowl }) {
    const page = await openPage('?seed=7');
    await startProgram(page);
    // C, then A: the letter drawn, zoomed and kaleidoscoped (about 22 s of
    // many short waits), then B to end that stretch at its prompt.
    const keys = ['c', 'a', 'b'];
    await typeAtPrompts(page, keys);
    const shown = await page.evaluate(() => window.happyOwl.events);
    const pace = comparePace(pacedHeadlessLog(happyowl, 7, keys), shown);
    console.log(paceTable(pace, 'browser').replace(/^/gm, '  '));
    const compared = pace.rows.filter((r) => r.same && r.headlessMs >= 1000);
    if (compared.length < 2) throw new Error(`the stretches differ from the headless run's:\n${paceTable(pace)}`);
    if (pace.worst > 0.03) throw new Error(`off the program's pace by ${(pace.worst * 100).toFixed(1)} %`);
    expectNoProblems(page);
    await page.context().close();
  },
}];
