// Drives Debian's Chromium, headless, through its DevTools protocol on a pipe (no network port,
// no WebSocket), for the letter page's checks. One command a run; what it measures goes to
// files and to stdout as one JSON line. Every wait has a deadline.
//   node page_driver.js frames PAGE.html OUTDIR MOMENT...   the canvas at each #t=MOMENT, raw RGBA
//   node page_driver.js sound PAGE.html OUT.raw SECONDS      what the worklet played, 16-bit stereo
//   node page_driver.js offline PAGE.html                    loads with the network cut off
//   node page_driver.js memory PAGE.html SECONDS LETTER      the heap while it plays at 8x, with
//                                                            LETTER put in the page's place
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const { Chromium, kDeadlineMs } = require('./chromium.js');

const kCanvasBytes = `(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return btoa(s);
})()`;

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

async function Sound(browser, page, out, seconds) {
  await browser.load('file://' + path.resolve(page));
  const samples = await browser.evaluate(`quillboxPage.recordSound(${Number(seconds)})`);
  fs.writeFileSync(out, Buffer.from(samples, 'base64'));
  return { bytes: Buffer.from(samples, 'base64').length,
           sound: await browser.evaluate('quillboxPage.soundPaced()') };
}

async function Offline(browser, page) {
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
  return { outside };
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
    else if (command === 'sound') result = await Sound(browser, page, rest[0], rest[1]);
    else if (command === 'offline') result = await Offline(browser, page);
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
