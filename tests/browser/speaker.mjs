// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's renderer of the site's audio worklet (speaker-worklet.js),
// run in Node as the page runs it without a worklet: how it places the
// program's sound events on its own clock. Its samples are judged against
// the same speaker model driven directly with the times it should have
// chosen.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const kRate = 16572;
const kQuantum = 128;

function loadRenderer(site) {
  const scope = { WebAssembly };
  scope.self = scope;
  vm.createContext(scope);
  vm.runInContext(fs.readFileSync(path.join(site, 'speaker-worklet.js'), 'utf8'), scope);
  return scope.SpeakerRenderer;
}

// quanta: [[events to post before it, ...], ...]; returns every sample.
function play(renderer, quanta) {
  const out = [];
  const block = new Float32Array(kQuantum);
  for (const events of quanta) {
    for (const e of events) renderer.post(e);
    renderer.render(block, 0, kRate);
    out.push(...block);
  }
  return out;
}

// The model driven directly: calls [(dsp, nowUs) => ..., ...] before each quantum.
function direct(Renderer, quanta) {
  const dsp = Renderer.makeNow().dsp;
  const out = [];
  for (const calls of quanta) {
    for (const call of calls) call(dsp, dsp.owl_dsp_now_us());
    const where = dsp.owl_dsp_render(kQuantum);
    out.push(...new Float32Array(dsp.memory.buffer, where, kQuantum));
  }
  return out;
}

function expectSame(got, want, what) {
  const i = got.findIndex((v, k) => v !== want[k]);
  if (i >= 0) throw new Error(`${what}: sample ${i} is ${got[i]}, the model gives ${want[i]}`);
  if (!want.some((v) => Math.abs(v) > 0.05)) throw new Error(`${what}: the model gave silence`);
}

const none = () => [];
const quanta = (n, first = []) => [first, ...Array.from({ length: n - 1 }, none)];

export const speakerTests = [{
  name: 'sound renderer: events after a silence start at once; late ones at once, keeping their spacing',
  async run({ site }) {
    const Renderer = loadRenderer(site);
    const bits = Uint8Array.from({ length: 200 }, (_, i) => (i * 37) & 0xff);

    // A clip, and then a tone after the clip has ended: each at the start
    // of the next quantum, whatever the program's clock says (the audio may
    // have stood still while the program ran on); the tone's off 20 ms after
    // the tone.
    for (const t0 of [0, 5e6]) {
      const r = Renderer.makeNow();
      const got = play(r, [[{ kind: 'levels', t: t0, bits }], ...quanta(15),
                           [{ kind: 'tone', t: t0 + 3e6, hz: 440 }, { kind: 'off', t: t0 + 3e6 + 20000 }],
                           ...quanta(7)]);
      const clip = (d, now) => {
        const where = d.owl_dsp_clip(bits.length);
        new Uint8Array(d.memory.buffer, where, bits.length).set(bits);
        d.owl_dsp_levels(now);
      };
      const want = direct(Renderer, [[clip],
                                     ...quanta(15),
                                     [(d, now) => { d.owl_dsp_tone(now, 440); d.owl_dsp_off(now + 20000); }],
                                     ...quanta(7)]);
      expectSame(got, want, `after silence, program clock at ${t0} us`);
      if (r.late) throw new Error(`${r.late} events counted late after a silence`);
    }

    // A tone, then, while it sounds, a change of pitch that comes 21 ms after
    // its time and an off 20 ms after that change: the change starts at once
    // and the off keeps its 20 ms; no sample is dropped or repeated.
    const r = Renderer.makeNow();
    const got = play(r, [[{ kind: 'tone', t: 0, hz: 500 }], none(), none(), none(),
                         [{ kind: 'tone', t: 10000, hz: 700 }, { kind: 'off', t: 30000 }], ...quanta(6)]);
    const want = direct(Renderer, [[(d, now) => d.owl_dsp_tone(now, 500)], none(), none(), none(),
                                   [(d, now) => { d.owl_dsp_tone(now, 700); d.owl_dsp_off(now + 20000); }],
                                   ...quanta(6)]);
    expectSame(got, want, 'a late change of pitch');
    if (r.late !== 1) throw new Error(`${r.late} events counted late, not 1`);
  },
}];
