// The browser host's sound output: an AudioWorklet processor fed by the page with the machine's
// mix (interleaved 16-bit stereo chunks, posted as they are made) and playing them in order. It
// tells the page how many frames it has played, which is the clock the page paces the machine
// by; when it runs dry it plays silence and its count stands still. A tap keeps what it played,
// for the page's checks.
class QuillboxOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;
    this.played = 0;
    this.quanta = 0;
    this.tap = null;
    this.generation = 0;
    this.port.onmessage = (event) => {
      const m = event.data;
      if (m.samples) this.queue.push(m.samples);
      if (m.clear) {
        this.queue = [];
        this.offset = 0;
        this.played = 0;
        this.generation = m.generation;
      }
      if (m.tap === 'start') this.tap = [];
      if (m.tap === 'take') {
        this.port.postMessage({ tapped: this.tap || [] });
        this.tap = null;
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const n = left.length;
    let i = 0;
    while (i < n && this.queue.length > 0) {
      const chunk = this.queue[0];
      const frames = chunk.length >> 1;
      while (i < n && this.offset < frames) {
        left[i] = chunk[2 * this.offset] / 32768;
        right[i] = chunk[2 * this.offset + 1] / 32768;
        ++i;
        ++this.offset;
      }
      if (this.offset >= frames) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    const got = i;
    for (; i < n; ++i) left[i] = right[i] = 0;
    if (this.tap && got > 0) {
      const part = new Int16Array(got * 2);
      for (let k = 0; k < got; ++k) {
        part[2 * k] = Math.round(left[k] * 32768);
        part[2 * k + 1] = Math.round(right[k] * 32768);
      }
      this.tap.push(part);
    }
    this.played += got;
    if (++this.quanta % 4 === 0 || got < n)
      this.port.postMessage({ played: this.played, time: currentTime, generation: this.generation });
    return true;
  }
}
registerProcessor('quillbox-output', QuillboxOutput);
