// The typing benchmark runs on the browser tests' set-up, one page at a time.
import { defineConfig } from '@playwright/test';
import base from '../../e2e/playwright.config.ts';

export default defineConfig({
  ...base,
  testDir: '.',
  testMatch: '*.bench.ts',
  globalSetup: undefined,
  outputDir: '../../test-artifacts/bench-answers',
  workers: 1,
  timeout: 180_000,
  // A recorded trace snapshots the whole page on the page's own thread at every action: never while measuring.
  use: { ...base.use, trace: 'off' },
  reporter: [['list']],
});
