// The activity and pipeline benchmarks: the browser tests' set-up, one worker,
// run by hand after `npm run build`:
//   npx playwright test -c bench/activity/playwright.config.ts
import { defineConfig } from '@playwright/test';
import base from '../../e2e/playwright.config.ts';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '*.bench.ts',
  globalSetup: '../../e2e/globalSetup.ts',
  outputDir: '../../test-artifacts/bench-results',
  workers: 1,
  fullyParallel: false,
  timeout: 300_000,
  // A recorded trace snapshots the whole page on the page's own thread at every action: never while measuring.
  use: { ...base.use, trace: 'off' },
  expect: { timeout: 60_000 },
});
