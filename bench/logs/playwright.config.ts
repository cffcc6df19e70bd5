// The live-log benchmark: one worker, one run, nothing else on the browser's thread.
import { defineConfig } from '@playwright/test';
import base from '../../e2e/playwright.config.ts';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '*.bench.ts',
  globalSetup: undefined,
  outputDir: '../../test-artifacts/bench-logs',
  fullyParallel: false,
  workers: 1,
  timeout: 180_000,
  expect: { timeout: 60_000 },
  use: {
    ...base.use,
    // A recorded trace snapshots the whole page on the page's own thread at every action: never while measuring.
    trace: 'off',
    launchOptions: { ...base.use?.launchOptions, args: [...(base.use?.launchOptions?.args ?? []), '--enable-precise-memory-info'] },
  },
});
