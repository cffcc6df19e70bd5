/// <reference types="vitest/config" />
import { availableParallelism } from 'node:os';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

/**
 * A hosted origin fixed at build time from the environment, the same variables
 * the shell's build takes (CMake cache variables of the same names), so a test
 * build can point the interface at local servers. Only an origin is accepted:
 * https, or http on the loopback interface.
 */
function hostedOrigin(name: string, fallback: string): string {
  const value = process.env[name]?.trim() || fallback;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw new Error(`${name}=${value} is not an address`);
  }
  const loopback = ['127.0.0.1', 'localhost', '[::1]'].includes(url.hostname);
  if (url.origin !== value.replace(/\/$/, '') || !(url.protocol === 'https:' || (url.protocol === 'http:' && loopback))) {
    throw new Error(`${name}=${value} must be an origin: https://host[:port], or http:// on the loopback interface`);
  }
  return url.origin;
}

export default defineConfig({
  plugins: [react()],
  define: {
    __CORVANE_API_ORIGIN__: JSON.stringify(hostedOrigin('CORVANE_API_ORIGIN', 'https://api.corvane.app')),
    __CORVANE_SITE_ORIGIN__: JSON.stringify(hostedOrigin('CORVANE_SITE_ORIGIN', 'https://corvane.app')),
  },
  clearScreen: false,
  server: { port: 1420, strictPort: true },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    // The web views that run it (WebView2, WebKitGTK 2.40 and later) take ES2022 as written:
    // private class fields stay native instead of growing into helper code.
    target: 'es2022',
    // Keep every script an external module file; the shell serves dist/ as-is.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
  },
  test: {
    globals: true,
    restoreMocks: true,
    // Sized for a slow, busy two-core machine: some tests start a stand-in process.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // A worker on every core but one, at least two: on two cores one worker left the other idle.
    maxWorkers: Math.max(2, availableParallelism() - 1),
    // Components are tested in a document; the logic's tables need none, and a document for
    // each of their files costs more than their tests (a file that needs one says so at its top).
    projects: [
      {
        extends: true,
        test: {
          name: 'components',
          environment: 'jsdom',
          setupFiles: ['./vitest.setup.ts'],
          include: ['src/**/*.test.tsx'],
        },
      },
      {
        extends: true,
        test: {
          name: 'logic',
          environment: 'node',
          include: ['src/**/*.test.ts', 'standin/**/*.test.{ts,mjs}', 'scripts/**/*.test.mjs'],
        },
      },
    ],
  },
});
