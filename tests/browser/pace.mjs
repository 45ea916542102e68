// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pace in the tab: the stretches between keys are the headless
// host's (the same seed, the same keys), each ending on the same event. How
// long they take on the real clock depends on the machine's load, so that is
// judged by the probe (`node bench/web-probe.mjs --pace build/happyowl`, which
// prints each stretch against the headless run's), not here.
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
  name: 'keeps the program\'s pace: Say the alphabet\'s first letter in the headless run\'s stretches',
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
    expectNoProblems(page);
    await page.context().close();
  },
}];
