// The speaker's sound in the browser: plays, in order, the blocks of samples
// that the program's browser host sends (at the speaker's own tick rate; the
// browser resamples for the device), and silence whenever it has none.
// Now and then it tells the page how much it has played and its loudest
// sample, so that the page (and its tests) can see the sound is running.
class Speaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.offset = 0;  // samples of blocks[0] already played
    this.played = 0;
    this.peak = 0;
    this.unreported = 0;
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
        if (Math.abs(v) > this.peak) this.peak = Math.abs(v);
      }
      i += n;
      this.offset += n;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, i);
    this.played += i;
    this.unreported += i;
    if (this.unreported >= sampleRate / 10 || (this.unreported > 0 && !this.blocks.length)) {
      this.port.postMessage({ played: this.played, peak: this.peak });
      this.unreported = 0;
    }
    return true;
  }
}

registerProcessor('speaker', Speaker);
