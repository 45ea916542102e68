// SPDX-License-Identifier: GPL-3.0-or-later
// The speaker's sound in the browser: plays, in order, the blocks of samples
// that the program's browser host sends (at the speaker's own tick rate; the
// browser resamples for the device), and silence whenever it has none.
// Now and then it tells the page how much it has played and its loudest
// sample, and when a sound began after a silence (its onset, on the audio
// clock), so that the page and its tests can see the sound running and how
// late it comes.
class Speaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;  // samples of blocks[0] already played
    this.played = 0;
    this.peak = 0;
    this.unreported = 0;
    this.quiet = sampleRate;  // samples since the last audible one
    this.onset = null;
    this.starved = 0;  // times the blocks ran out in the middle of a sound
    this.port.onmessage = (e) => this.blocks.push(e.data);
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.blocks.length) {
      const block = this.blocks[0];
      const n = Math.min(out.length - i, block.length - this.offset);
      for (let k = 0; k < n; k++) {
        const v = block[this.offset + k];
        out[i + k] = v;
        const a = Math.abs(v);
        if (a > this.peak) this.peak = a;
        if (a < Speaker.audible) {
          this.quiet++;
        } else {
          if (this.quiet >= sampleRate / 20) this.onset = currentTime + (i + k) / sampleRate;
          this.quiet = 0;
        }
      }
      i += n;
      this.offset += n;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    if (i < out.length && this.quiet === 0) this.starved++;
    out.fill(0, i);
    this.quiet += out.length - i;
    this.played += i;
    this.unreported += i;
    if (this.onset !== null || this.unreported >= sampleRate / 10 || (this.unreported > 0 && !this.blocks.length)) {
      this.port.postMessage({ played: this.played, peak: this.peak, onset: this.onset, starved: this.starved });
      this.unreported = 0;
      this.onset = null;
    }
    return true;
  }
}

// A sample this loud is heard (1 % of full scale); 50 ms below it is silence.
Speaker.audible = 0.01;

registerProcessor('speaker', Speaker);
