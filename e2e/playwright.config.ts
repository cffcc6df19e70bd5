// Browser tests: Debian's Chromium (never a downloaded browser) against the
// built interface in dist/ and the stand-in backend. `npm run test:e2e`.
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import { defineConfig } from '@playwright/test';

// Each worker drives a browser and a stand-in of its own; keep a core spare
// for them on small machines. CORVANE_E2E_WORKERS overrides.
const cores = availableParallelism();
const workers = Number(process.env.CORVANE_E2E_WORKERS) || Math.max(2, Math.min(8, cores - 1));

export default defineConfig({
  testDir: '.',
  testMatch: '*.e2e.ts',
  globalSetup: './globalSetup.ts',
  outputDir: '../test-artifacts/e2e-results',
  fullyParallel: true,
  forbidOnly: true,
  retries: 0,
  workers,
  // Generous: a slow two-core machine takes a few long tests well past half a
  // minute, and a busy one the accessibility checks well past two minutes.
  timeout: 300_000,
  // Waits for a state: sized for a slow, busy two-core machine, where a lazily
  // loaded chunk or a page's first query can take well over ten seconds.
  expect: { timeout: 30_000 },
  reporter: [['list']],
  use: {
    viewport: { width: 1280, height: 800 },
    acceptDownloads: false,
    // A trace keeps the test's calls, the page's console and its network; a copy of the
    // page at every call (and filming it) cost every passing test its share of a
    // two-core machine. A failure still gets its screenshot.
    trace: { mode: 'retain-on-failure', screenshots: false, snapshots: false },
    screenshot: 'only-on-failure',
    launchOptions: {
      // Debian's Chromium, less what every window loads for its address bar (see chromium.sh).
      executablePath: fileURLToPath(new URL('./chromium.sh', import.meta.url)),
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
      ],
    },
  },
  projects: [{ name: 'chromium', use: { browserName: 'chromium', headless: true } }],
});
