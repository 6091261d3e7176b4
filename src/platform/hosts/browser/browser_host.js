// The browser host's page side. QuillboxHost runs one instance of the program's WebAssembly
// module (a fresh one for every run, from the module compiled once): the files are put on the
// instance's file system before its main starts, and at every frame the machine calls frame(),
// where the page decides whether it goes on at once or sleeps until resume(). A run also sleeps
// now and then by itself, so the page stays live while the machine runs ahead.
// QuillboxAudio is the sound: an AudioWorklet (browser_audio.js) fed as the machine makes it.
'use strict';

const kQuillboxScreen = { width: 640, height: 400 };
const kQuillboxAudioHz = 44100;
const kQuillboxSliceMs = 20;

// A file packed into the page (deflated, then base64) as its bytes; empty text is no bytes.
async function QuillboxInflate(text) {
  if (!text) return new Uint8Array(0);
  const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The stage fullscreen at the largest whole-number scale of the screen (its canvas takes the
// --fit-width and --fit-height the page's style gives it there), or back; a promise.
function QuillboxFullscreen(stage) {
  if (document.fullscreenElement) return document.exitFullscreen();
  const scale = Math.max(1, Math.floor(Math.min(screen.width / kQuillboxScreen.width,
                                                screen.height / kQuillboxScreen.height)));
  stage.style.setProperty('--fit-width', kQuillboxScreen.width * scale + 'px');
  stage.style.setProperty('--fit-height', kQuillboxScreen.height * scale + 'px');
  return stage.requestFullscreen().catch(() => {});
}

class QuillboxHost {
  // compiled: the WebAssembly.Module; factory: its emscripten factory; args: main's arguments;
  // files: { path: Uint8Array }; page.frame(info) answers 'go' or 'wait' for each frame.
  constructor({ compiled, factory, args, files, page }) {
    this.compiled = compiled;
    this.factory = factory;
    this.args = args;
    this.files = files;
    this.page = page;
    this.module = null;
    this.wakeUp = null;
    this.sliceStart = performance.now();
    this.yieldSoon = false;
    this.stopped = false;
    this.channel = new MessageChannel();
    this.channel.port1.onmessage = () => this.resume();
  }

  // Instantiates the module; its main runs until the machine first sleeps.
  start() {
    const host = this;
    return this.factory({
      arguments: this.args,
      quillboxHost: this,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(host.compiled, imports).then((instance) =>
          receive(instance, host.compiled));
        return {};
      },
      preRun: [(module) => {
        host.module = module;
        for (const [path, bytes] of Object.entries(host.files)) {
          const folder = path.substring(0, path.lastIndexOf('/'));
          if (folder) module.FS.mkdirTree(folder);
          module.FS.writeFile(path, bytes);
        }
        if (host.page.prepare) host.page.prepare(module);
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    });
  }

  // The program has ended (browser_bridge.cpp): its last screen as RGBA bytes.
  ended(code, screenPtr) {
    if (this.page.ended) {
      const bytes = kQuillboxScreen.width * kQuillboxScreen.height * 4;
      this.page.ended(code, new Uint8ClampedArray(this.module.HEAPU8.buffer, screenPtr, bytes));
    }
  }

  // The machine's frame call (browser_bridge.cpp): true sends it to sleep.
  frame(frame, scriptDone, graphics, audioPtr, audioFrames, audioStart, audioDue, slot,
        driveChanges) {
    if (this.stopped) return true;
    const module = this.module;
    const info = {
      frame, scriptDone: scriptDone !== 0, graphics: graphics !== 0, audioFrames, audioStart,
      audioDue, slot, driveChanges,
      // A copy of the frame's mix, interleaved stereo.
      audio: () => module.HEAP16.slice(audioPtr >> 1, (audioPtr >> 1) + audioFrames * 2),
    };
    if (this.page.frame(info) !== 'go') return true;
    if (performance.now() - this.sliceStart < kQuillboxSliceMs) return false;
    this.yieldSoon = true;
    return true;
  }

  sleeping(wakeUp) {
    if (this.stopped) return;
    this.wakeUp = wakeUp;
    if (this.yieldSoon) {
      this.yieldSoon = false;
      this.channel.port2.postMessage(0);
    }
  }

  // Lets a sleeping machine go on; it runs until its next sleep before this returns.
  resume() {
    const wakeUp = this.wakeUp;
    if (!wakeUp || this.stopped) return;
    this.wakeUp = null;
    this.sliceStart = performance.now();
    wakeUp();
  }

  running() { return this.wakeUp === null && !this.stopped; }

  // The run is given up: it never wakes again, and its instance goes with the last reference.
  stop() {
    this.stopped = true;
    this.wakeUp = null;
    this.channel.port1.onmessage = null;
  }

  // A kept frame's picture as RGBA bytes, valid until the next call.
  picture(slot) {
    const pointer = this.module._quillbox_browser_picture(slot);
    const bytes = kQuillboxScreen.width * kQuillboxScreen.height * 4;
    return new Uint8ClampedArray(this.module.HEAPU8.buffer, pointer, bytes);
  }

  keepPictures(keep) { this.module._quillbox_browser_keep_pictures(keep ? 1 : 0); }
}

class QuillboxAudio {
  // Opens the sound at 44,100 Hz with the worklet's source; null when the browser refuses.
  static async open(workletSource) {
    try {
      const context = new AudioContext({ sampleRate: kQuillboxAudioHz, latencyHint: 'interactive' });
      const url = 'data:text/javascript;base64,' + btoa(workletSource);
      await context.audioWorklet.addModule(url);
      return new QuillboxAudio(context);
    } catch (error) {
      console.warn('no sound: ' + error);
      return null;
    }
  }

  constructor(context) {
    this.context = context;
    this.node = new AudioWorkletNode(context, 'quillbox-output',
      { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
    this.gain = context.createGain();
    this.node.connect(this.gain).connect(context.destination);
    this.pushed = 0;
    this.played = 0;
    this.reportTime = 0;
    this.generation = 0;
    this.onPlayed = null;
    this.tapWaiter = null;
    this.node.port.onmessage = (event) => {
      const m = event.data;
      if (m.tapped && this.tapWaiter) {
        this.tapWaiter(m.tapped);
        this.tapWaiter = null;
      }
      // Reports from before the last clear are of a stream that is gone.
      if (m.played === undefined || m.generation !== this.generation) return;
      this.played = m.played;
      this.reportTime = m.time;
      if (this.onPlayed) this.onPlayed();
    };
  }

  // The mix's frames, in order.
  push(samples) {
    this.pushed += samples.length >> 1;
    this.node.port.postMessage({ samples }, [samples.buffer]);
  }

  // Forgets what was pushed and not played; the count starts again from 0.
  clear() {
    this.generation += 1;
    this.node.port.postMessage({ clear: true, generation: this.generation });
    this.pushed = 0;
    this.played = 0;
    this.reportTime = this.context.currentTime;
  }

  // Frames played by now (between the worklet's reports, by the context's clock).
  playedNow() {
    const since = Math.max(0, this.context.currentTime - this.reportTime);
    return Math.min(this.pushed, this.played + since * kQuillboxAudioHz);
  }

  // Frames between the worklet's output and the listener's ear.
  latencyFrames() {
    return ((this.context.outputLatency || 0) + (this.context.baseLatency || 0)) * kQuillboxAudioHz;
  }

  buffered() { return this.pushed - this.playedNow(); }
  setLevel(volume, muted) { this.gain.gain.value = muted ? 0 : volume; }
  suspend() { return this.context.suspend(); }
  resume() { return this.context.resume(); }
  running() { return this.context.state === 'running'; }

  // What the worklet plays from now on, until take() gives it back as one Int16Array.
  startTap() { this.node.port.postMessage({ tap: 'start' }); }
  takeTap() {
    return new Promise((resolve) => {
      this.tapWaiter = (parts) => {
        let length = 0;
        for (const part of parts) length += part.length;
        const all = new Int16Array(length);
        let at = 0;
        for (const part of parts) { all.set(part, at); at += part.length; }
        resolve(all);
      };
      this.node.port.postMessage({ tap: 'take' });
    });
  }
}
