// Runs the browser tests against dist/ (already built) and the stand-in
// backend, in Debian's Chromium driven by playwright-core.
//   node e2e/run.mjs [name filter]
import { mkdirSync, mkdtempSync, readdirSync, rmSync, existsSync } from 'node:fs';
import { register } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

register(pathToFileURL(join(import.meta.dirname ?? new URL('.', import.meta.url).pathname, 'ts-loader.mjs')));

const here = new URL('.', import.meta.url).pathname;
const harness = await import(pathToFileURL(join(here, 'harness.ts')).href);
const { chromium } = await import('playwright-core');

const CHROMIUM = process.env.CORVANE_E2E_CHROMIUM || '/usr/bin/chromium';
const filter = process.argv[2] ?? '';

if (!existsSync(join(harness.ROOT, 'dist', 'index.html'))) {
  console.error('[e2e] dist/index.html is missing: run `npm run build` first');
  process.exit(1);
}

const files = readdirSync(here)
  .filter((f) => /\.(e2e|test)\.ts$/.test(f))
  .sort();
for (const file of files) {
  harness.setCurrentFile(file);
  await import(pathToFileURL(join(here, file)).href);
}
const selected = harness.registry.filter((t) => `${t.file} ${t.name}`.includes(filter));

rmSync(harness.ARTIFACTS, { recursive: true, force: true });
mkdirSync(harness.ARTIFACTS, { recursive: true });

const cleanups = [];
const cleanUp = async () => {
  while (cleanups.length) await cleanups.pop()().catch(() => undefined);
};
process.on('SIGINT', () => void cleanUp().then(() => process.exit(130)));
process.on('SIGTERM', () => void cleanUp().then(() => process.exit(143)));

const isLoopback = (url) => {
  try {
    const { protocol, hostname } = new URL(url);
    if (protocol === 'data:' || protocol === 'blob:' || protocol === 'about:') return true;
    return hostname === '127.0.0.1' || hostname === 'localhost' || hostname === '[::1]';
  } catch {
    return false;
  }
};

let passed = 0;
let failed = 0;
try {
  const standin = await harness.startStandin();
  cleanups.push(() => standin.stop());
  const app = await harness.serveDist();
  cleanups.push(() => app.close());

  // Playwright gives the browser a fresh temporary --user-data-dir of its own.
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  });
  cleanups.push(() => browser.close());
  const downloads = mkdtempSync(join(tmpdir(), 'corvane-e2e-dl-'));
  cleanups.push(async () => rmSync(downloads, { recursive: true, force: true }));

  for (const tc of selected) {
    const label = `${tc.file.replace(/\.(e2e|test)\.ts$/, '')} › ${tc.name}`;
    const slug = label.replace(/[^a-z0-9]+/gi, '-').replace(/^-|-$/g, '').toLowerCase();
    const context = await browser.newContext({ baseURL: app.url, viewport: { width: 1280, height: 800 }, acceptDownloads: false });
    // Tests never leave this machine.
    await context.route('**/*', (route) => (isLoopback(route.request().url()) ? route.fallback() : route.abort()));
    const page = await context.newPage();
    const own = [];
    const t = {
      browser,
      context,
      page,
      appUrl: app.url,
      standin,
      async startOwnStandin() {
        const s = await harness.startStandin();
        own.push(s);
        return s;
      },
      async openApp(options = {}) {
        const storage = options.storage ?? harness.ACCEPTED_AGREEMENT;
        const bridge = options.bridge === false ? null : harness.bridgeFor(options.standin ?? standin, options.bridge ?? {});
        const target = t.page;
        await harness.installPageSetup(target, storage, bridge);
        await target.goto(options.path ?? '/');
        if (options.waitForShell) await harness.waitForShell(target);
        return target;
      },
    };
    const started = Date.now();
    let error = null;
    const pageErrors = [];
    context.on('weberror', (e) => pageErrors.push(e.error().message));
    try {
      let timer;
      const timeout = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`test timed out after ${tc.timeoutMs} ms`)), tc.timeoutMs);
      });
      await Promise.race([tc.fn(t), timeout]).finally(() => clearTimeout(timer));
    } catch (e) {
      error = e;
    }
    // Let the welcome overlay fade so the screenshot shows the screen itself.
    await t.page
      .locator('[data-testid="welcome-overlay"]')
      .waitFor({ state: 'detached', timeout: 3500 })
      .catch(() => undefined);
    await t.page.screenshot({ path: join(harness.ARTIFACTS, `${slug}.png`) }).catch(() => undefined);
    await context.close().catch(() => undefined);
    for (const s of own) await s.stop().catch(() => undefined);
    const ms = Date.now() - started;
    if (error) {
      failed++;
      console.log(`✗ ${label} (${ms} ms)`);
      console.log(`    ${String(error && error.stack ? error.stack : error).split('\n').join('\n    ')}`);
      if (pageErrors.length) console.log(`    page errors: ${pageErrors.join(' | ')}`);
    } else {
      passed++;
      console.log(`✓ ${label} (${ms} ms)`);
    }
  }
} catch (e) {
  failed++;
  console.log(`✗ harness: ${e && e.stack ? e.stack : e}`);
} finally {
  await cleanUp();
}

if (selected.length === 0 && failed === 0) console.log('[e2e] no test matched');
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 || passed === 0 ? 1 : 0);
