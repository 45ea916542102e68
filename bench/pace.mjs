#!/usr/bin/env node
// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pace on a real host against the headless run: both logs of
// the same round (the same --seed, the same keys) are cut into stretches at
// each key the program read, and each stretch is timed from that key to the
// last event before the next one. On the headless host these are the
// program's own times; a host that keeps the pace shows the same figures.
//
//   node bench/pace.mjs HEADLESS.jsonl OTHER.jsonl [NAME]
//
// As a module: the round (keys and the gaps between them), the stretches of
// a log, and the table comparing two logs.

// A round of Say the alphabet (C: its first letters, each drawn, zoomed and
// kaleidoscoped, about 25 s apiece). Each entry waits ms, then types the key;
// the gaps are longer than the stretches they end. The stretch after the
// last key is cut short by the end of the round and not compared.
export const paceRound = [[15000, 'c'], [40000, 'a'], [40000, 'b'], [40000, 'c']];

// The round as a headless script.
export function headlessKeys(round = paceRound) {
  return round.map(([ms, key]) => `wait ${ms};key ${key === 'Escape' ? 'esc' : key}`).join(';');
}

// Events (objects with t in ms and ev) -> [{ code, ms, events }] per key read.
export function stretches(events) {
  const out = [];
  for (let i = 0; i < events.length; i++) {
    if (events[i].ev !== 'key') continue;
    let j = i + 1;
    while (j < events.length && events[j].ev !== 'key') j++;
    const last = events[j - 1];
    out.push({ code: events[i].code, ms: last.t - events[i].t,
               events: events.slice(i + 1, j).map((e) => e.ev).join(' ') });
    i = j - 1;
  }
  return out;
}

// Compares the stretches of two logs. Returns { rows, worst } where worst is
// the largest relative difference of the stretches of 1 s or more.
export function comparePace(headless, other) {
  const a = stretches(headless).slice(0, -1), b = stretches(other).slice(0, -1);
  const rows = [];
  let worst = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    const same = a[i].code === b[i].code && a[i].events === b[i].events;
    const ratio = a[i].ms > 0 ? b[i].ms / a[i].ms : 1;
    if (a[i].ms >= 1000 && same) worst = Math.max(worst, Math.abs(ratio - 1));
    rows.push({ key: a[i].code, headlessMs: a[i].ms, otherMs: b[i].ms, ratio, same });
  }
  if (a.length !== b.length) rows.push({ note: `${a.length} stretches headless, ${b.length} here` });
  return { rows, worst };
}

export function paceTable({ rows, worst }, name = 'host') {
  const lines = [`key  headless_ms  ${name}_ms  ratio`];
  for (const r of rows) {
    if (r.note) { lines.push(r.note); continue; }
    const key = r.key === 27 ? 'esc' : String.fromCharCode(r.key);
    lines.push(`${key.padEnd(4)} ${r.headlessMs.toFixed(1).padStart(11)} ${r.otherMs.toFixed(1).padStart(9)}` +
               `  ${r.ratio.toFixed(3)}${r.same ? '' : '  (other events: not compared)'}`);
  }
  lines.push(`largest difference over stretches of 1 s or more: ${(worst * 100).toFixed(2)} %`);
  return lines.join('\n');
}

const readLog = async (file) => (await import('node:fs')).readFileSync(file, 'utf8')
  .split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));

if (import.meta.url === `file://${process.argv[1]}`) {
  const [headless, other, name] = process.argv.slice(2);
  if (!other) {
    console.error('usage: node bench/pace.mjs HEADLESS.jsonl OTHER.jsonl [NAME]');
    process.exit(2);
  }
  console.log(paceTable(comparePace(await readLog(headless), await readLog(other)), name));
}
