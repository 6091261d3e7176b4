// Debian's Chromium, headless, driven through its DevTools protocol on a pipe (no network port,
// no WebSocket), for the page tests' drivers. Every wait has a deadline.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kDeadlineMs = Number(process.env.QUILLBOX_PAGE_DEADLINE_MS) || 120000;

class Chromium {
  constructor() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillbox-chromium-'));
    const flags = [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--autoplay-policy=no-user-gesture-required', '--remote-debugging-pipe',
      '--user-data-dir=' + this.profile,
    ];
    if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
    this.process = spawn(process.env.QUILLBOX_CHROMIUM || 'chromium', flags.concat(['about:blank']),
                         { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.stderr = '';
    this.process.stderr.on('data', (d) => { this.stderr += d; });
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.process.stdio[4].on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.process.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async open() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    this.session = sessionId;
    await this.page('Page.enable');
    await this.page('Runtime.enable');
  }

  page(method, params) { return this.send(method, params, this.session); }

  async evaluate(expression) {
    const result = await this.page('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true, userGesture: true });
    if (result.exceptionDetails) throw new Error(JSON.stringify(result.exceptionDetails));
    return result.result.value;
  }

  // Until the expression is true, at most kDeadlineMs.
  async until(expression) {
    const start = Date.now();
    while (!(await this.evaluate(expression))) {
      if (Date.now() - start > kDeadlineMs) throw new Error('timed out waiting for ' + expression);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Opens url and waits for its page to be in state ready (or failed).
  async load(url, ready = 'paused') {
    await this.page('Page.navigate', { url: 'about:blank' });
    await this.page('Page.navigate', { url });
    await this.until(`document.body && ['${ready}', 'failed'].includes(document.body.dataset.state)`);
    const state = await this.evaluate('document.body.dataset.state');
    if (state !== ready)
      throw new Error('the page failed: ' + await this.evaluate("document.getElementById('message').textContent"));
  }

  // Chromium is asked to close, then ended; its profile goes once nothing writes to it.
  async close() {
    const ended = new Promise((resolve) => this.process.once('exit', resolve));
    this.send('Browser.close').catch(() => {});
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    await Promise.race([ended, sleep(5000)]);
    this.process.kill('SIGKILL');
    for (let attempt = 0; attempt < 20; ++attempt) {
      try {
        fs.rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch (error) {
        await sleep(250);
      }
    }
  }
}

// What a page's canvas#screen shows, as base64 RGBA bytes (an expression to evaluate).
const kCanvasBytes = `(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return btoa(s);
})()`;

module.exports = { Chromium, kCanvasBytes, kDeadlineMs };
