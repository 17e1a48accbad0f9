// The browser build in a real browser: Debian's chromium, headless, driven by playwright-core,
// with a phone's landscape screen (844x390 points, touch, three pixels a point). Run by
// scripts/ci-web after scripts/build-web:  node --test tests/web/
//
// The page is served by scripts/serve-web on a free port. Touches go through the DevTools
// protocol, as a finger's would (trusted events: they also count as the user's gesture that
// lets the page start its sound).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mkdirSync, writeFileSync } from 'node:fs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(root, 'build-web-deps', 'node', 'package.json'));
const { chromium } = require('playwright-core');
const shots = process.env.ELEVEN_WEB_SHOTS || join(root, 'build-web', 'test-shots');
mkdirSync(shots, { recursive: true });

const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

let server, address, browser;

function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn(join(root, 'scripts', 'serve-web'), ['0'], {
      env: { ...process.env, ELEVEN_SERVE_BIND: '127.0.0.1', ELEVEN_SERVE_QUIET: '1' },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/localhost:(\d+)\//);
      if (m) resolve({ p, url: `http://127.0.0.1:${m[1]}/` });
    });
    p.on('exit', (code) => reject(new Error(`serve-web ended (${code}): ${out}`)));
  });
}

before(async () => {
  const s = await startServer();
  server = s.p;
  address = s.url;
  browser = await chromium.launch({
    executablePath: process.env.ELEVEN_CHROMIUM || '/usr/bin/chromium',
    // WebGL 2 without a GPU: ANGLE on SwiftShader.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A page on a fresh phone (its own storage), with the page's errors collected.
async function openPhone(query = '') {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(address + query);
  return { context, page, errors };
}

const status = (page) => page.evaluate(() => Module.elevenStatus());

async function waitForScene(page, name, timeout = 20000) {
  await page.waitForFunction((n) => Module.elevenStatus().scene === n, name, { timeout, polling: 100 });
  return status(page);
}

async function waitForSteps(page, steps, timeout = 60000) {
  await page.waitForFunction((n) => window.Module && Module.elevenStatus && Module.elevenStatus().steps >= n,
    steps, { timeout, polling: 100 });
  return status(page);
}

// The element named `name` on screen, as a rectangle in CSS points.
function element(s, name, dpr) {
  const item = s.ui.find((u) => u.name === name);
  assert.ok(item, `no interface element ${name} (have ${s.ui.map((u) => u.name).join(', ')})`);
  const [x, y, w, h] = item.rect.map((v) => v / dpr);
  return { x, y, w, h, cx: x + w / 2, cy: y + h / 2 };
}

// A finger: down at (x, y), moved through `path`, lifted after `holdMs` (and `whileDown`).
async function finger(page, x, y, { path = [], holdMs = 120, whileDown = null } = {}) {
  const cdp = await page.context().newCDPSession(page);
  const point = (px, py) => [{ x: px, y: py, id: 1, radiusX: 8, radiusY: 8, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(x, y) });
  for (const [px, py] of path) {
    await page.waitForTimeout(50);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(px, py) });
  }
  await page.waitForTimeout(holdMs);
  if (whileDown) await whileDown();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Counts of pixel kinds in a PNG, decoded by the browser itself (no image library needed).
async function picture(png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = c.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      let grass = 0, white = 0;
      const colours = new Set();
      for (let i = 0; i < d.length; i += 4) {
        const r = d[i], gr = d[i + 1], b = d[i + 2];
        if (gr > 90 && gr > r * 1.25 && gr > b * 1.4) grass++;
        if (r > 200 && gr > 200 && b > 200) white++;
        if (i % 64 === 0) colours.add((r >> 3) << 10 | (gr >> 3) << 5 | (b >> 3));
      }
      return { w: c.width, h: c.height, pixels: c.width * c.height, grass, white, colours: colours.size };
    }, png.toString('base64'));
  } finally {
    await page.close();
  }
}

async function shoot(page, name) {
  const png = await page.screenshot();
  writeFileSync(join(shots, name), png);
  return picture(png);
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

describe('the game on a phone in the browser', () => {
  test('scripts/serve-web sends the page\'s files with their types, compressed, and nothing else', async () => {
    const get = (path, headers = {}) => fetch(address + path, { headers });
    for (const [path, type] of [['', 'text/html'], ['index.js', 'text/javascript'],
      ['index.wasm', 'application/wasm'], ['index.data', 'application/octet-stream']]) {
      const r = await get(path, { 'Accept-Encoding': 'gzip' });
      assert.equal(r.status, 200, path);
      assert.ok(r.headers.get('content-type').startsWith(type), `${path}: ${r.headers.get('content-type')}`);
      assert.equal(r.headers.get('content-encoding'), 'gzip', path);
      await r.arrayBuffer();
    }
    // Only the files at the top of build-web/: no folders, no paths out, no hidden or unknown files.
    for (const path of ['obj/build.ninja', '..%2FCMakeLists.txt', '%2e%2e/CMakeLists.txt', '.ninja_log',
      'test-shots/web_match.png', 'missing.js']) {
      const r = await get(path);
      assert.equal(r.status, 404, path);
      await r.arrayBuffer();
    }
  });

  test('the page loads; taps go from the title and the menu through the pre-match screen to the match', async () => {
    const { context, page, errors } = await openPhone();
    try {
      const title = await waitForSteps(page, 10);
      assert.equal(title.scene, 'Start');
      // The drawing buffer is the screen's pixels (844x390 points at three pixels a point).
      assert.deepEqual(title.screen, [844 * 3, 390 * 3]);
      const dpr = title.screen[0] / 844;
      await page.waitForSelector('#status', { state: 'hidden', timeout: 5000 });  // the loading cover
      assert.equal(await page.isVisible('#turn'), false, 'the portrait hint shows in landscape');
      assert.ok(title.ui.some((u) => u.text === 'ELEVEN'), 'no title');
      const titlePic = await shoot(page, 'web_title.png');
      assert.ok(titlePic.white > 2000, 'the title is not drawn');

      const menu = await waitForScene(page, 'Menu');
      await shoot(page, 'web_menu.png');
      // No online play in the browser: the button says so and the menu stays.
      const online = element(menu, 'PlayOnline', dpr);
      await finger(page, online.cx, online.cy);
      await page.waitForTimeout(500);
      const notice = await status(page);
      assert.equal(notice.scene, 'Menu');
      assert.ok(notice.ui.some((u) => u.text === 'Online play is not available in the browser'),
        'the online button did not say the mode is absent');

      const match = element(notice, 'Match', dpr);
      await finger(page, match.cx, match.cy);
      const prematch = await waitForScene(page, 'Select_Team');
      await page.waitForTimeout(800);  // the screen's fade
      await shoot(page, 'web_prematch.png');
      const play = element(await status(page), 'Play', dpr);
      await finger(page, play.cx, play.cy);
      const kickoff = await waitForScene(page, 'Football_match', 30000);
      const first = await waitForSteps(page, kickoff.steps + 30);
      assert.ok(prematch.steps < first.steps);

      const pic = await shoot(page, 'web_match.png');
      assert.equal(pic.w, 844 * 3);
      assert.ok(pic.grass > pic.pixels / 2, `grass covers ${(100 * pic.grass / pic.pixels).toFixed(1)}%`);
      assert.ok(pic.white > 200, 'no white lines, letters or ball');
      assert.ok(pic.colours > 40, `only ${pic.colours} colours: not a drawn match`);
      assert.ok(first.ui.some((u) => u.text === '0 - 0'), 'the score is not shown');

      // The kick-off pass.
      const audioBefore = await page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext &&
        Module.SDL2.audioContext.state);
      const pass = element(first, 'Button_Pass', dpr);
      const ballAtKickOff = first.ball;
      await finger(page, pass.cx, pass.cy);
      await page.waitForTimeout(1500);
      const afterPass = await status(page);
      assert.ok(distance(afterPass.ball, ballAtKickOff) > 1.0,
        `the pass button did not move the ball: ${ballAtKickOff} -> ${afterPass.ball}`);
      // Headless chromium lets pages start sound without a gesture (a phone's browser does not):
      // here the check is that SDL's sound exists and runs after the touches.
      assert.ok(audioBefore, 'SDL opened no sound');
      assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running',
        `the sound is not running after the first touch (it was ${audioBefore})`);

      // The joystick: a finger pushed to the right of its centre and held there. Its knob
      // follows the stick's value, which the game's input computes from the finger: the knob
      // stands right of the centre while the finger is down and comes back when it lifts.
      const stick = element(afterPass, 'Joystick', dpr);
      const knobX = (s) => element(s, 'Knob', dpr).cx;
      const steps0 = afterPass.steps;
      const right = [];
      for (let i = 1; i <= 10; ++i) right.push([stick.cx + i * stick.w * 0.04, stick.cy]);
      let held;
      await finger(page, stick.cx, stick.cy, { path: right, holdMs: 600, whileDown: async () => { held = await status(page); } });
      assert.ok(knobX(held) > stick.cx + stick.w * 0.2,
        `the knob stayed at ${knobX(held).toFixed(0)} (joystick centre ${stick.cx.toFixed(0)})`);
      assert.ok(held.steps > steps0 + 20, 'the game stood still during the touch');
      await page.waitForTimeout(300);
      const released = await status(page);
      assert.ok(Math.abs(knobX(released) - stick.cx) < stick.w * 0.1, 'the knob did not come back after the finger lifted');
      await shoot(page, 'web_match_after_touches.png');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });

  test('held upright, the page asks to turn the phone', async () => {
    const context = await browser.newContext({ ...phone, viewport: { width: 390, height: 844 } });
    try {
      const page = await context.newPage();
      await page.goto(address);
      await page.waitForSelector('#turn', { state: 'visible' });
      assert.match(await page.textContent('#turn'), /turn your phone/i);
      writeFileSync(join(shots, 'web_portrait.png'), await page.screenshot());
    } finally {
      await context.close();
    }
  });

  test('what the game stores survives a reload', async () => {
    const { context, page, errors } = await openPhone('?volume=0.35');
    try {
      const s = await waitForSteps(page, 5);
      assert.ok(Math.abs(s.volume - 0.35) < 1e-3, `volume in use ${s.volume}`);
      // Every write reaches the browser's storage (IndexedDB) on its own.
      await page.waitForFunction(() => Module.elevenStorage.copies > 0 && !Module.elevenStorage.busy);
      await page.goto(address);
      const again = await waitForSteps(page, 5);
      assert.ok(Math.abs(again.volume - 0.35) < 1e-3, `after the reload the volume is ${again.volume}`);
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  });
});
