// Drives quillbox.html in headless Chromium (chromium.js) for the page's checks. One command a
// run; what it measures goes to files and to stdout as one JSON line.
//   node app_driver.js screen PAGE.html QUERY OUT.rgba   the canvas once the machine stops
//                                                       (QUERY: seed=N&stop=FRAME&keys=...)
//   node app_driver.js idle PAGE.html SECONDS   the main thread's busy share at the menu with the
//        Sound Blaster's music, and the frames a second
//   node app_driver.js session PAGE.html SONG.MOD DOWNLOADS   a user's visit: a letter typed,
//        the page reloaded, the letter continued, the data file refused, a download, a song
//        uploaded and played through Change Music; the drive's letters as the page kept them
'use strict';
const fs = require('fs');
const path = require('path');

const { Chromium, kCanvasBytes, kDeadlineMs } = require('./chromium.js');

async function Screen(browser, page, query, out) {
  await browser.load('file://' + path.resolve(page) + '?' + query, 'stopped');
  await browser.until('quillboxApp.drawn === quillboxApp.frameNow');
  fs.writeFileSync(out, Buffer.from(await browser.evaluate(kCanvasBytes), 'base64'));
  return { frame: await browser.evaluate('quillboxApp.frameNow') };
}

// One key as the keyboard sends it: a character, or a DOM key name ("Enter", "ArrowDown").
function KeyEvent(name) {
  const named = { Enter: 13, Escape: 27, ArrowDown: 40, ArrowUp: 38, Space: 32 };
  if (name in named) {
    const key = name === 'Space' ? ' ' : name;
    return { key, code: name, text: name === 'Space' ? ' ' : name === 'Enter' ? '\r' : undefined,
             windowsVirtualKeyCode: named[name], modifiers: 0 };
  }
  const upper = name.toUpperCase();
  const letter = /[a-z]/i.test(name);
  return { key: name, text: name, code: letter ? 'Key' + upper : name === ' ' ? 'Space' : 'Digit' + name,
           windowsVirtualKeyCode: upper.charCodeAt(0), modifiers: letter && name === upper ? 8 : 0 };
}

// Types the keys (names, or text: every character a key) one by one, each taken by the program
// before the next, as a key script's "wait keys" does.
async function Type(browser, ...keys) {
  for (const item of keys) {
    if (typeof item === 'number') {  // frames to let pass, as a script's "wait N"
      const until = (await browser.evaluate('quillboxApp.frameNow')) + item;
      await browser.until(`quillboxApp.frameNow >= ${until}`);
      continue;
    }
    const names = Array.isArray(item) ? item : [item];
    for (const name of names) {
      const event = KeyEvent(name);
      await browser.page('Input.dispatchKeyEvent', { type: 'keyDown', ...event });
      await browser.page('Input.dispatchKeyEvent', { type: 'keyUp', ...event, text: undefined });
      await browser.until('quillboxApp.keysWaiting() === 0');
    }
  }
}
const Chars = (text) => [...text];

async function Open(browser, url) {
  await browser.load(url, 'running');
  await browser.evaluate("document.getElementById('stage').focus(); true");
}

async function DriveFile(browser, path) {
  await browser.until('quillboxApp.saving === null');
  return browser.evaluate(`(() => { try { const b = quillboxApp.host.module.FS.readFile(${JSON.stringify(path)});
    let s = ''; for (const c of b) s += String.fromCharCode(c); return btoa(s); } catch (e) { return null; } })()`);
}

// Lit pixels in the text screen's first rows (the console's lines), as the canvas shows them.
function ScreenLit(browser) {
  return browser.evaluate(`(() => { const d = document.getElementById('screen').getContext('2d')
    .getImageData(0, 0, 640, 48).data; let n = 0; for (let i = 0; i < d.length; i += 4) n += d[i] > 0;
    return n; })()`);
}

async function Session(browser, page, song, downloads) {
  const url = 'file://' + path.resolve(page) + '?seed=7';
  const result = {};
  // A letter, typed with no sound.
  await Open(browser, url);
  await Type(browser, 'n', 'Space', 60, 'Enter', 30, Chars('HELLO'), 'Enter', 30, Chars('Hi there'), 'Escape', 30);
  await browser.until("quillboxApp.host.module.FS.analyzePath('/drive/HELLO').exists");
  result.typed = await DriveFile(browser, '/drive/HELLO');
  // The page again, as after a browser restart: the letter is in its storage; Append goes on.
  await Open(browser, url);
  result.reloaded = await DriveFile(browser, '/drive/HELLO');
  await Type(browser, 's', 'Space', 60, 'ArrowDown', 'ArrowDown', 'Enter', 30, 'ArrowDown', 'ArrowDown', 'Enter',
             30, Chars(' again'), 'Escape', 30);
  result.appended = await DriveFile(browser, '/drive/HELLO');
  // Append to the data file: refused, nothing written.
  const shipped = "quillboxApp.host.module.FS.readFile('/shipped/Datafile.qbx').length";
  const before = await browser.evaluate(shipped);
  await Type(browser, 'ArrowDown', 'ArrowDown', 'Enter', 30, 'Enter', 30, Chars('xyz'), 'Escape', 30);
  result.datafileGrew = (await browser.evaluate(shipped)) !== before;
  result.datafileOnDrive = await DriveFile(browser, '/drive/DATAFILE.QBX') !== null ||
                           await DriveFile(browser, '/drive/Datafile.qbx') !== null;
  await Type(browser, 'Escape', 30);
  // The letter downloaded as stored.
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: path.resolve(downloads) });
  await browser.evaluate(`[...document.querySelectorAll('#files tr')].find((r) => r.textContent.includes('HELLO'))
    .querySelector('button').click(); true`);
  const downloaded = path.join(downloads, 'HELLO');
  const start = Date.now();
  while (!fs.existsSync(downloaded) && Date.now() - start < kDeadlineMs) await new Promise((r) => setTimeout(r, 100));
  result.downloaded = fs.existsSync(downloaded) ? fs.readFileSync(downloaded).toString('base64') : null;
  // The letter shared as its own page (the Sound Blaster's music by default).
  await browser.evaluate(`[...document.querySelectorAll('#files tr')].find((r) => r.textContent.includes('HELLO'))
    .querySelectorAll('button')[1].click(); true`);
  await browser.until("/ready|could not/.test(document.getElementById('message').textContent)");
  result.shareSaid = await browser.evaluate("document.getElementById('message').textContent");
  const shared = path.join(downloads, 'HELLO.html');
  while (!fs.existsSync(shared) && Date.now() - start < kDeadlineMs) await new Promise((r) => setTimeout(r, 100));
  result.shared = fs.existsSync(shared);
  // A song uploaded under a long name, then chosen in Change Music: the page plays it.
  const { root } = await browser.page('DOM.getDocument');
  const { nodeId } = await browser.page('DOM.querySelector', { nodeId: root.nodeId, selector: '#upload' });
  await browser.page('DOM.setFileInputFiles', { nodeId, files: [path.resolve(song)] });
  await browser.until("document.getElementById('message').textContent.includes(' is C:')");
  result.uploadSaid = await browser.evaluate("document.getElementById('message').textContent");
  await Type(browser, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 30, 'Enter', 30);
  await browser.until('quillboxApp.soundRunning()');
  await browser.evaluate('quillboxApp.audio.startTap(); true');
  await new Promise((r) => setTimeout(r, 2000));
  result.rms = await browser.evaluate(`quillboxApp.audio.takeTap().then((s) => {
    let sum = 0; for (const v of s) sum += v * v; return s.length ? Math.sqrt(sum / s.length) : 0; })`);
  // DOS-Shell: no shell in a page, back on a key; Exit program: the banner and "Start again".
  await Type(browser, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 30);
  result.shellSaid = await browser.evaluate('quillboxApp.drawn >= 0') && await ScreenLit(browser);
  await Type(browser, 'Space', 30, 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter');
  await browser.until("document.body.dataset.state === 'ended'");
  result.bannerLit = await ScreenLit(browser);
  await browser.evaluate("document.getElementById('again').click(); true");
  await browser.until("document.body.dataset.state === 'running'");
  result.startedAgain = true;
  return result;
}

async function Idle(browser, page, seconds) {
  await browser.page('Performance.enable');
  const busy = async () => (await browser.page('Performance.getMetrics')).metrics
    .find((m) => m.name === 'TaskDuration').value;
  const start = Date.now();
  await Open(browser, 'file://' + path.resolve(page));
  const loadMs = Date.now() - start;
  await Type(browser, 's', 'Space', 140);
  const before = await busy();
  const frame = await browser.evaluate('quillboxApp.frameNow');
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return { loadMs, share: (await busy() - before) / seconds,
           fps: ((await browser.evaluate('quillboxApp.frameNow')) - frame) / seconds,
           sound: await browser.evaluate('quillboxApp.soundRunning()') };
}

async function Main() {
  const [command, page, ...rest] = process.argv.slice(2);
  const browser = new Chromium();
  const timer = setTimeout(() => { browser.close(); console.error('app_driver: deadline'); process.exit(3); },
                           kDeadlineMs * 2);
  try {
    await browser.open();
    let result;
    if (command === 'screen') result = await Screen(browser, page, rest[0], rest[1]);
    else if (command === 'idle') result = await Idle(browser, page, Number(rest[0]));
    else if (command === 'session') result = await Session(browser, page, rest[0], rest[1]);
    else throw new Error('unknown command ' + command);
    console.log(JSON.stringify(result));
  } catch (error) {
    console.error('app_driver: ' + error.message);
    // The screen as it stood, beside the page, for whoever looks into the failure.
    await browser.evaluate(kCanvasBytes).then((bytes) =>
      fs.writeFileSync(page + '.failed.rgba', Buffer.from(bytes, 'base64'))).catch(() => {});
    process.exitCode = 1;
  } finally {
    clearTimeout(timer);
    await browser.close();
  }
}
Main();
