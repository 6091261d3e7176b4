// Drives Debian's Chromium, headless, through its DevTools protocol on a pipe (no network port,
// no WebSocket), for the letter page's checks. One command a run; what it measures goes to
// files and to stdout as one JSON line. Every wait has a deadline.
//   node page_driver.js frames PAGE.html OUTDIR MOMENT...   the canvas at each #t=MOMENT, raw RGBA
//   node page_driver.js seeks PAGE.html OUTDIR MOMENT...    the same, one page going from moment
//                                                            to moment (back and forth), then
//                                                            the reader's End and Home keys
//   node page_driver.js sound PAGE.html OUT.raw SECONDS      what the worklet played, 16-bit stereo
//   node page_driver.js loads PAGE.html                      loads with the network cut off, from
//                                                            a web server on the loopback, and
//                                                            with scripts off (the poster, the text)
//   node page_driver.js measure PAGE.html SECONDS            load time, then the main thread's
//                                                            busy share while it plays
//   node page_driver.js memory PAGE.html SECONDS LETTER      the heap while it plays at 8x, with
//                                                            LETTER put in the page's place
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const http = require('http');

const { Chromium, kCanvasBytes, kDeadlineMs } = require('./chromium.js');

async function Frames(browser, page, folder, moments) {
  const url = 'file://' + path.resolve(page);
  const shown = {};
  for (const moment of moments) {
    await browser.load(url + '#t=' + moment);
    shown[moment] = await browser.evaluate('quillboxPage.shown');
    fs.writeFileSync(path.join(folder, 'canvas-' + moment + '.rgba'),
                     Buffer.from(await browser.evaluate(kCanvasBytes), 'base64'));
  }
  return { shown };
}

// One page load, then each moment by the link's fragment as a reader would change it.
async function Seeks(browser, page, folder, moments) {
  const url = 'file://' + path.resolve(page);
  await browser.load(url + '#t=' + moments[0]);
  for (const moment of moments) {
    const frame = moment === 'end' ? 'quillboxPage.frames'
                                   : `Math.floor(${Number(moment)} * 70.086 + 1e-6) + 1`;
    await browser.evaluate(`location.hash = '#t=${moment}'; true`);
    await browser.until(`quillboxPage.shown === ${frame} && document.body.dataset.state === 'paused'`);
    fs.writeFileSync(path.join(folder, 'canvas-seek-' + moment + '.rgba'),
                     Buffer.from(await browser.evaluate(kCanvasBytes), 'base64'));
  }
  const press = async (key, code, windowsVirtualKeyCode) => {
    for (const type of ['keyDown', 'keyUp'])
      await browser.page('Input.dispatchKeyEvent', { type, key, code, windowsVirtualKeyCode });
  };
  // The first key plays (the page asks for one); the next ones steer.
  await press(' ', 'Space', 32);
  await browser.until("document.body.dataset.state === 'playing'");
  await press('End', 'End', 35);
  await browser.until("quillboxPage.shown === quillboxPage.frames && document.body.dataset.state === 'paused'");
  await press('Home', 'Home', 36);
  await browser.until("quillboxPage.shown === 1 && document.body.dataset.state === 'paused'");
  return { seeks: moments.length, keys: 2 };
}

async function Sound(browser, page, out, seconds) {
  await browser.load('file://' + path.resolve(page));
  const samples = await browser.evaluate(`quillboxPage.recordSound(${Number(seconds)})`);
  fs.writeFileSync(out, Buffer.from(samples, 'base64'));
  return { bytes: Buffer.from(samples, 'base64').length, shown: await browser.evaluate('quillboxPage.shown'),
           typed: await browser.evaluate("document.getElementById('typed').textContent"),
           sound: await browser.evaluate('quillboxPage.audio !== null && quillboxPage.audio.running()') };
}

async function Measure(browser, page, seconds) {
  await browser.page('Performance.enable');
  const busy = async () => {
    const { metrics } = await browser.page('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const start = Date.now();
  await browser.load('file://' + path.resolve(page));
  const loadMs = Date.now() - start;
  const before = await busy();
  await browser.evaluate('quillboxPage.play(); true');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const share = (await busy() - before) / seconds;
  return { loadMs, share, frame: await browser.evaluate('quillboxPage.shown'),
           sound: await browser.evaluate('quillboxPage.soundPaced()') };
}

async function Loads(browser, page) {
  const requests = [];
  browser.listeners.push((m) => {
    if (m.method === 'Network.requestWillBeSent') requests.push(m.params.request.url);
  });
  await browser.page('Network.enable');
  await browser.page('Network.emulateNetworkConditions',
    { offline: true, latency: 0, downloadThroughput: 0, uploadThroughput: 0 });
  await browser.load('file://' + path.resolve(page));
  const outside = requests.filter((u) => !u.startsWith('file:') && !u.startsWith('data:') &&
                                         !u.startsWith('about:'));
  await browser.page('Network.emulateNetworkConditions',
    { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  // A plain web server on the loopback that serves the one file.
  const html = fs.readFileSync(page);
  const server = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html' });
    response.end(html);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await browser.load('http://127.0.0.1:' + server.address().port + '/letter.html');
  } finally {
    server.close();
  }
  const served = requests.filter((u) => u.startsWith('http:')).length;
  // Without scripts: the poster and the letter's text.
  await browser.page('Emulation.setScriptExecutionDisabled', { value: true });
  await browser.page('Page.navigate', { url: 'about:blank' });
  await browser.page('Page.navigate', { url: 'file://' + path.resolve(page) });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const { root } = await browser.page('DOM.getDocument', { depth: -1 });
  const text = await browser.page('DOM.querySelector', { nodeId: root.nodeId, selector: '#text' });
  const { outerHTML } = await browser.page('DOM.getOuterHTML', { nodeId: text.nodeId });
  const poster = await browser.page('DOM.querySelector', { nodeId: root.nodeId, selector: '#poster' });
  const box = await browser.page('DOM.getBoxModel', { nodeId: poster.nodeId });
  return { outside, served, posterWidth: box.model.width, text: outerHTML };
}

// A copy of the page with another letter in it (and its length).
function WithLetter(page, letter) {
  const bytes = fs.readFileSync(letter);
  let html = fs.readFileSync(page, 'latin1');
  html = html.replace(/(<script type="application\/octet-stream" id="letter">)[^<]*/,
                      (m, open) => open + zlib.deflateSync(bytes, { level: 9 }).toString('base64'));
  html = html.replace(/"frames": \d+/, '"frames": ' + Math.floor(bytes.length / 2) * 5);
  const copy = page.replace(/\.html$/, '') + '-with-' + path.basename(letter) + '.html';
  fs.writeFileSync(copy, html, 'latin1');
  return copy;
}

async function Memory(browser, page, seconds, letter) {
  await browser.load('file://' + path.resolve(WithLetter(page, letter)));
  await browser.evaluate('quillboxPage.setSpeed(8); quillboxPage.play(); true');
  const samples = [];
  for (let i = 0; i < seconds; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await browser.page('HeapProfiler.collectGarbage').catch(() => {});
    const heap = await browser.page('Runtime.getHeapUsage');
    const wasm = await browser.evaluate('quillboxPage.host.module.HEAPU8.length');
    samples.push({ js: heap.usedSize, wasm, frame: await browser.evaluate('quillboxPage.shown') });
  }
  return { samples };
}

async function Main() {
  const [command, page, ...rest] = process.argv.slice(2);
  const browser = new Chromium();
  const timer = setTimeout(() => { browser.close(); console.error('page_driver: deadline'); process.exit(3); },
                           kDeadlineMs * 2);
  try {
    await browser.open();
    let result;
    if (command === 'frames') result = await Frames(browser, page, rest[0], rest.slice(1));
    else if (command === 'seeks') result = await Seeks(browser, page, rest[0], rest.slice(1));
    else if (command === 'sound') result = await Sound(browser, page, rest[0], rest[1]);
    else if (command === 'measure') result = await Measure(browser, page, Number(rest[0]));
    else if (command === 'loads') result = await Loads(browser, page);
    else if (command === 'memory') result = await Memory(browser, page, Number(rest[0]), rest[1]);
    else throw new Error('unknown command ' + command);
    console.log(JSON.stringify(result));
  } catch (error) {
    console.error('page_driver: ' + error.message);
    process.exitCode = 1;
  } finally {
    clearTimeout(timer);
    await browser.close();
  }
}
Main();
