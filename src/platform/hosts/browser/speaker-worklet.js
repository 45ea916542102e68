// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's sound in the browser. The program's browser host sends its
// sound events (a tone from a time on, the speaker off, a clip's bits from a
// time on, each stamped with the program's clock); this file renders them
// with the program's own speaker model (speaker_dsp.cpp, a WebAssembly module
// the build writes in below) as the audio asks for sound, one quantum at a
// time, at the speaker's own tick rate (the browser resamples for the
// device). Nothing is rendered ahead, so a sound asked for is in the next
// quantum.
//
// In the audio worklet it is the 'speaker' processor. Where the page has no
// audio worklet it loads this file as a plain script and runs the same
// renderer from a script processor (window.SpeakerRenderer).
//
// Now and then it tells the page how much it has played and its loudest
// sample, and when a sound began after a silence (its onset, on the audio
// clock), so that the page and its tests can see the sound running and how
// late it comes.
'use strict';

// The speaker model's module, as hexadecimal text (cmake/speaker-worklet.cmake).
const SPEAKER_DSP_HEX = '@SPEAKER_DSP_HEX@';

class SpeakerRenderer {
  // The model's module (bytes to compile) and what it imports: only a note
  // that its memory grew (nothing to do: the buffer is looked up at each
  // use), and ways to stop, which stop it.
  static bytes() {
    const bytes = new Uint8Array(SPEAKER_DSP_HEX.length / 2);
    for (let i = 0; i < bytes.length; i++) bytes[i] = parseInt(SPEAKER_DSP_HEX.substr(2 * i, 2), 16);
    return bytes;
  }
  static imports(module) {
    const imports = {};
    for (const entry of WebAssembly.Module.imports(module)) {
      if (entry.kind !== 'function') continue;
      imports[entry.module] = imports[entry.module] || {};
      imports[entry.module][entry.name] = entry.name === 'emscripten_notify_memory_growth' ? () => {}
        : () => { throw new Error(`speaker model: ${entry.name}`); };
    }
    return imports;
  }
  // Compiled while the page waits (a page may not compile it at once).
  static make() {
    return WebAssembly.compile(SpeakerRenderer.bytes()).then((module) =>
      WebAssembly.instantiate(module, SpeakerRenderer.imports(module))).then((instance) => new SpeakerRenderer(instance));
  }
  // Compiled at once (the worklet's own thread may).
  static makeNow() {
    const module = new WebAssembly.Module(SpeakerRenderer.bytes());
    return new SpeakerRenderer(new WebAssembly.Instance(module, SpeakerRenderer.imports(module)));
  }

  constructor(instance) {
    this.dsp = instance.exports;
    if (this.dsp._initialize) this.dsp._initialize();
    this.events = [];
    // The renderer's clock (microseconds from its first sample) minus the
    // program's, as the events are placed; null until the first event.
    this.offset = null;
    this.played = 0;  // samples rendered from the model (the rest is silence)
    this.peak = 0;
    this.unreported = 0;
    this.quiet = 1 << 30;  // samples since the last audible one
    this.onset = null;
    this.late = 0;        // events that came after their time while the speaker sounded
    this.latestMs = 0;    // the latest of them, by how much
    this.clips = 0;       // clips that came
    this.clipsAtOnce = 0;  // those that sounded in the quantum rendered as they came
  }

  // An event from the host: { t: program microseconds, kind: 'tone' | 'off' | 'levels', hz, bits }.
  post(event) {
    this.events.push(event);
  }

  // Places the events that came on the renderer's clock. After a silence an
  // event starts at once, at the start of the quantum about to be rendered,
  // and the program's clock is tied to the renderer's there; while the
  // speaker sounds, the events keep their times relative to each other. One
  // that comes after its time (a busy machine) starts at once, and the
  // events after it keep their spacing from it: nothing is cut, nothing
  // jumps, so no click. One that would start far ahead means that the audio
  // stood still while the program ran on (a suspended context, a hidden
  // page): it too starts at once, with the clocks tied anew.
  place(now) {
    const dsp = this.dsp;
    let clip = false;
    for (const e of this.events) {
      let at = this.offset === null ? 0 : e.t + this.offset;
      if (this.offset === null || dsp.owl_dsp_silent() || at > now + SpeakerRenderer.aheadUs) {
        this.offset = now - e.t;
        at = now;
      } else if (at < now) {
        this.late++;
        this.latestMs = Math.max(this.latestMs, (now - at) / 1000);
        this.offset += now - at;
        at = now;
      }
      if (e.kind === 'levels') {
        this.clips++;
        const where = dsp.owl_dsp_clip(e.bits.length);
        new Uint8Array(dsp.memory.buffer, where, e.bits.length).set(e.bits);
        dsp.owl_dsp_levels(at);
        clip = clip || at === now;
      } else if (e.kind === 'tone') {
        dsp.owl_dsp_tone(at, e.hz);
      } else {
        dsp.owl_dsp_off(at);
      }
    }
    this.events.length = 0;
    return clip;
  }

  // Fills out with the next samples; time: the audio clock's time of out[0]
  // (seconds), rate: samples a second. Returns a report for the page now and
  // then, otherwise null.
  render(out, time, rate) {
    const dsp = this.dsp;
    let clip = this.events.length ? this.place(dsp.owl_dsp_now_us()) : false;
    if (!clip && dsp.owl_dsp_silent()) {
      // Silent and staying so: nothing to render. (The model's clock stands
      // still meanwhile; the next event starts at once whatever its time.)
      out.fill(0);
      this.quiet += out.length;
    } else {
      this.played += out.length;
      const where = dsp.owl_dsp_render(out.length);  // (before the buffer: rendering may grow it)
      out.set(new Float32Array(dsp.memory.buffer, where, out.length));
      for (let i = 0; i < out.length; i++) {
        const a = Math.abs(out[i]);
        if (a > this.peak) this.peak = a;
        if (clip && a > 0) {
          this.clipsAtOnce++;
          clip = false;
        }
        if (a < SpeakerRenderer.audible) {
          this.quiet++;
        } else {
          if (this.quiet >= rate / 20) this.onset = time + i / rate;
          this.quiet = 0;
        }
      }
    }
    const sounding = this.quiet < rate / 20;
    if (sounding) this.unreported += out.length;
    if (this.onset !== null || this.unreported >= rate / 10 || (this.unreported > 0 && !sounding)) {
      const report = { played: this.played, peak: this.peak, onset: this.onset, late: this.late,
                       latestMs: this.latestMs, clips: this.clips, clipsAtOnce: this.clipsAtOnce };
      this.unreported = 0;
      this.onset = null;
      return report;
    }
    return null;
  }
}

// A sample this loud is heard (1 % of full scale); 50 ms below it is silence.
SpeakerRenderer.audible = 0.01;
// No event is placed further ahead than this (microseconds): more than any
// lateness the events can have gathered while the speaker sounds.
SpeakerRenderer.aheadUs = 250000;

if (typeof registerProcessor === 'function') {
  class Speaker extends AudioWorkletProcessor {
    constructor() {
      super();
      this.renderer = SpeakerRenderer.makeNow();
      this.port.onmessage = (e) => this.renderer.post(e.data);
    }

    process(inputs, outputs) {
      const report = this.renderer.render(outputs[0][0], currentTime, sampleRate);
      if (report) this.port.postMessage(report);
      return true;
    }
  }
  registerProcessor('speaker', Speaker);
} else {
  self.SpeakerRenderer = SpeakerRenderer;
}
