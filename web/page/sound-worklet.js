// sound-worklet.js — the page's audio output, on the browser's audio thread: plays the
// blocks of samples the page sends (sound.js) and asks for the next block whenever it
// holds less than two blocks, so that one is always on its way. Silence while none has
// arrived (the page's thread was busy): the synthesizer is never waited for.

class Synthesizer extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.blocks = [];  // Float32Arrays to play, oldest first
    this.at = 0;       // frames of blocks[0] already played
    this.queued = 0;   // frames held, less those played
    this.asked = 0;    // blocks asked for and not yet come
    this.port.onmessage = (event) => {
      this.blocks.push(event.data);
      this.queued += event.data.length;
      this.asked--;
    };
    this.askForMore();
  }

  askForMore() {
    while (this.queued + this.asked * this.block < 2 * this.block) {
      this.asked++;
      this.port.postMessage(0);
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const n = Math.min(out.length - filled, block.length - this.at);
      out.set(block.subarray(this.at, this.at + n), filled);
      filled += n;
      this.at += n;
      this.queued -= n;
      if (this.at === block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    out.fill(0, filled);
    this.askForMore();
    return true;
  }
}

registerProcessor("synthesizer", Synthesizer);
