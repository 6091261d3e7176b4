// Drives quillbox.html in headless Chromium (chromium.js) for the page's checks. One command a
// run; what it measures goes to files and to stdout as one JSON line.
//   node app_driver.js screen PAGE.html QUERY OUT.rgba   the canvas once the machine stops
//                                                       (QUERY: seed=N&stop=FRAME&keys=...)
'use strict';
const fs = require('fs');
const path = require('path');

const { Chromium, kDeadlineMs } = require('./chromium.js');

const kCanvasBytes = `(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return btoa(s);
})()`;

async function Screen(browser, page, query, out) {
  await browser.load('file://' + path.resolve(page) + '?' + query, 'stopped');
  await browser.until('quillboxApp.drawn === quillboxApp.frameNow');
  fs.writeFileSync(out, Buffer.from(await browser.evaluate(kCanvasBytes), 'base64'));
  return { frame: await browser.evaluate('quillboxApp.frameNow') };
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
    else throw new Error('unknown command ' + command);
    console.log(JSON.stringify(result));
  } catch (error) {
    console.error('app_driver: ' + error.message);
    process.exitCode = 1;
  } finally {
    clearTimeout(timer);
    await browser.close();
  }
}
Main();
