// The browser build's figures, printed (nothing asserted): the download a phone makes (each
// file as served, gzip-compressed), the time from opening the address to the first drawn
// frame, and the match's frame rate in headless chromium at a phone's screen (844x390 points,
// three pixels a point, WebGL 2 on SwiftShader: the CPU draws, as the desktop figures below
// do with Mesa's llvmpipe). With build/bin/bench-render present, the desktop build's frame
// rate at the same pixel size follows on the same machine.
//
//   node bench/web/page-bench.mjs [--seconds S]      (after scripts/build-web)
import { execFileSync, spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const require = createRequire(join(root, 'build-web-deps', 'node', 'package.json'));
const { chromium } = require('playwright-core');
const args = process.argv.slice(2);
const seconds = args[0] === '--seconds' ? Number(args[1]) : 10;
const web = join(root, 'build-web');
const phone = { width: 844, height: 390, dpr: 3 };

// The download: every file of the page, as the server sends it.
let raw = 0, zipped = 0;
console.log('web download (gzip as scripts/serve-web sends it):');
for (const name of readdirSync(web).filter((n) => /^index\.(html|js|wasm|data)$/.test(n)).sort()) {
  const bytes = readFileSync(join(web, name));
  const z = gzipSync(bytes, { level: 6 }).length;
  raw += bytes.length;
  zipped += z;
  console.log(`  ${name.padEnd(12)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB -> ${(z / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log(`  total        ${(raw / 1024).toFixed(0).padStart(6)} KiB -> ${(zipped / 1024).toFixed(0).padStart(6)} KiB`);

const server = spawn(join(root, 'scripts', 'serve-web'), ['0'], {
  env: { ...process.env, ELEVEN_SERVE_BIND: '127.0.0.1', ELEVEN_SERVE_QUIET: '1' }, stdio: ['ignore', 'pipe', 'inherit'],
});
const address = await new Promise((resolve) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/localhost:(\d+)\//);
    if (m) resolve(`http://127.0.0.1:${m[1]}/`);
  });
});
const browser = await chromium.launch({
  executablePath: process.env.ELEVEN_CHROMIUM || '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});
try {
  const context = await browser.newContext({ viewport: { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.dpr, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(address + '?demo');
  await page.waitForFunction(() => window.Module && Module.elevenStatus && Module.elevenStatus().frames > 0,
    null, { timeout: 60000, polling: 20 });
  const first = await page.evaluate(() => Module.elevenStatus());
  await page.waitForTimeout(2000);  // past the start-up
  const a = await page.evaluate(() => ({ s: Module.elevenStatus(), t: performance.now() }));
  await page.waitForTimeout(seconds * 1000);
  const b = await page.evaluate(() => ({ s: Module.elevenStatus(), t: performance.now() }));
  const wall = (b.t - a.t) / 1000;
  console.log(`web (headless chromium, ${phone.width}x${phone.height} points at ${phone.dpr}x = ${first.screen.join('x')} pixels, the computer on both sides):`);
  console.log(`  first drawn frame  ${first.firstFrameMs.toFixed(0).padStart(8)} ms after the address was opened (main started at ${first.mainMs.toFixed(0)} ms)`);
  console.log(`  match frame rate   ${((b.s.frames - a.s.frames) / wall).toFixed(1).padStart(8)} fps drawn (the browser calls at most at the display's rate), ${((b.s.steps - a.s.steps) / wall).toFixed(1)} game steps a second (60 wanted), over ${wall.toFixed(1)} s`);
  // The work of a frame (events, steps, drawing, swap), as the desktop's figure counts it.
  const n = b.s.timing.frames - a.s.timing.frames;
  const ms = (k) => (1000 * (b.s.timing[k] - a.s.timing[k]) / n).toFixed(2);
  console.log(`  work per frame     ${ms('total').padStart(8)} ms (simulation ${ms('simulation')} ms, drawing + swap ${ms('drawing')} ms): up to ${(1000 / Number(ms('total'))).toFixed(0)} fps`);
} finally {
  await browser.close();
  server.kill();
}

const bench = join(root, 'build', 'bin', 'bench-render');
if (existsSync(bench)) {
  const out = execFileSync(bench, ['--window', `${phone.width * phone.dpr}x${phone.height * phone.dpr}`, '--frames', '200'],
    { cwd: root, env: { ...process.env, SDL_VIDEODRIVER: process.env.SDL_VIDEODRIVER || 'offscreen' }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  console.log('desktop (build/bin/bench-render at the same pixel size):');
  for (const line of out.split('\n').filter((l) => /frame rate|per frame|bench-render:/.test(l))) console.log('  ' + line.trim());
} else {
  console.log('desktop: build/bin/bench-render is missing (scripts/build makes it)');
}
