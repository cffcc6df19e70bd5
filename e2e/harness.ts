// Browser-test harness: a tiny test registry, the stand-in backend, a static
// server for dist/, the fake shell bridge and a few waiting helpers.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { connect, createServer as createNetServer } from 'node:net';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Browser, BrowserContext, Page } from 'playwright-core';

export const ROOT = resolve(fileURLToPath(new URL('.', import.meta.url)), '..');
export const ARTIFACTS = join(ROOT, 'test-artifacts', 'e2e');

// ---------------------------------------------------------------- registry

export interface Standin {
  port: number;
  url: string;
  key: string;
  dataDir: string;
  /** POSTs to the stand-in's test control surface. */
  control(path: string, body?: unknown): Promise<unknown>;
  stop(): Promise<void>;
}

export interface TestContext {
  browser: Browser;
  context: BrowserContext;
  page: Page;
  /** Origin of the static server for dist/. */
  appUrl: string;
  /** The stand-in shared by every test of the run. */
  standin: Standin;
  /** Starts a stand-in of the test's own; stopped after the test. */
  startOwnStandin(): Promise<Standin>;
  /** Opens the app with a fake shell bridge and seeded storage. */
  openApp(options?: OpenAppOptions): Promise<Page>;
}

export interface TestCase {
  name: string;
  file: string;
  fn: (t: TestContext) => Promise<void>;
  timeoutMs: number;
}

export const registry: TestCase[] = [];
let currentFile = '';

export function setCurrentFile(file: string): void {
  currentFile = file;
}

export function test(name: string, fn: (t: TestContext) => Promise<void>, options: { timeoutMs?: number } = {}): void {
  registry.push({ name, file: currentFile, fn, timeoutMs: options.timeoutMs ?? 60_000 });
}

// ---------------------------------------------------------------- waiting

export class AssertionFailure extends Error {}

export function check(condition: unknown, message: string): asserts condition {
  if (!condition) throw new AssertionFailure(message);
}

export function checkEqual<T>(actual: T, expected: T, what: string): void {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new AssertionFailure(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

export const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/** Polls until `probe` returns a truthy value, then returns it. */
export async function eventually<T>(
  probe: () => Promise<T> | T,
  what: string,
  { timeoutMs = 10_000, intervalMs = 50 } = {},
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
      last = value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      throw new AssertionFailure(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
    }
    await sleep(intervalMs);
  }
}

/** Waits for visible text on the page. */
export async function seeText(page: Page, text: string, timeoutMs = 10_000): Promise<void> {
  await page.getByText(text, { exact: true }).first().waitFor({ state: 'visible', timeout: timeoutMs });
}

/** Asserts that a text stays absent for `forMs`. */
export async function neverSeeText(page: Page, text: string, forMs = 1000): Promise<void> {
  const deadline = Date.now() + forMs;
  while (Date.now() < deadline) {
    check((await page.getByText(text, { exact: true }).count()) === 0, `"${text}" should not be shown`);
    await sleep(50);
  }
}

export function storageValue(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => window.localStorage.getItem(k), key);
}

// ---------------------------------------------------------------- ports

export function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createNetServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      const port = typeof address === 'object' && address ? address.port : 0;
      server.close(() => resolvePort(port));
    });
  });
}

function accepts(port: number): Promise<boolean> {
  return new Promise((r) => {
    const socket = connect({ port, host: '127.0.0.1' });
    socket.once('connect', () => {
      socket.destroy();
      r(true);
    });
    socket.once('error', () => r(false));
  });
}

// ---------------------------------------------------------------- stand-in

const STANDIN = join(ROOT, 'standin', 'corvane-sidecar');

/** Starts the stand-in backend on a free loopback port with its test control on. */
export async function startStandin(): Promise<Standin> {
  const port = await freePort();
  const dataDir = mkdtempSync(join(tmpdir(), 'corvane-e2e-data-'));
  const child: ChildProcess = spawn(
    process.execPath,
    [STANDIN, '--port', String(port), '--host', '127.0.0.1', '--data-dir', dataDir, '--test-control'],
    { stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, CORVANE_DATA_DIR: dataDir } },
  );
  let output = '';
  child.stdout?.on('data', (d) => (output += d));
  child.stderr?.on('data', (d) => (output += d));
  let exited = false;
  child.once('exit', () => (exited = true));

  const deadline = Date.now() + 15_000;
  const keyFile = join(dataDir, '.api_key');
  while (!(existsSync(keyFile) && (await accepts(port)))) {
    if (exited || Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`the stand-in did not start on port ${port}:\n${output}`);
    }
    await sleep(50);
  }
  const key = String(JSON.parse(readFileSync(keyFile, 'utf8')).api_key);
  const url = `http://127.0.0.1:${port}`;

  return {
    port,
    url,
    key,
    dataDir,
    async control(path, body) {
      const res = await fetch(`${url}${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-API-Key': key },
        body: JSON.stringify(body ?? {}),
      });
      const text = await res.text();
      if (!res.ok) throw new Error(`stand-in control ${path}: HTTP ${res.status} ${text}`);
      return text ? JSON.parse(text) : null;
    },
    async stop() {
      if (!exited) {
        const gone = new Promise((r) => child.once('exit', r));
        child.kill('SIGTERM');
        await Promise.race([gone, sleep(3000)]);
        if (!exited) child.kill('SIGKILL');
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

// ---------------------------------------------------------------- static server

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.txt': 'text/plain; charset=utf-8',
};

/** Serves dist/ on loopback; unknown paths without an extension get index.html. */
export async function serveDist(dist = join(ROOT, 'dist')): Promise<{ url: string; close(): Promise<void> }> {
  const root = resolve(dist);
  const server: Server = createServer((req, res) => {
    let pathname: string;
    try {
      pathname = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    let file = normalize(join(root, pathname));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(404).end();
      return;
    }
    const isFile = existsSync(file) && statSync(file).isFile();
    if (!isFile) {
      if (extname(pathname)) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      file = join(root, 'index.html');
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
  const address = server.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () => new Promise<void>((r) => server.close(() => r())),
  };
}

// ---------------------------------------------------------------- fake shell bridge

export interface BridgeOptions {
  /** Answers by command name; a command without an answer rejects with a text. */
  answers?: Record<string, unknown>;
  /** Commands that reject with the given text. */
  failures?: Record<string, string>;
}

export interface OpenAppOptions {
  path?: string;
  /** localStorage to seed before any page script runs; the agreement counts as accepted unless given. */
  storage?: Record<string, string>;
  /** The fake shell bridge; false for a plain browser. Defaults to the shared stand-in's port and key. */
  bridge?: BridgeOptions | false;
  /** Stand-in whose port and key the bridge answers with. */
  standin?: Standin;
  /** Wait for the application shell (sidebar) after loading. */
  waitForShell?: boolean;
}

export const ACCEPTED_AGREEMENT = { 'eula.acceptedVersion': '2026-05-09', 'eula.acceptedAt': '2026-05-10T09:00:00.000Z' };

/** Runs in the page before its own scripts: seeds storage and installs the bridge. */
function pageSetup(setup: { storage: Record<string, string>; bridge: BridgeOptions | null }): void {
  const w = window as unknown as Record<string, unknown>;
  if (!sessionStorage.getItem('__e2e_seeded')) {
    for (const [k, v] of Object.entries(setup.storage)) localStorage.setItem(k, v);
    sessionStorage.setItem('__e2e_seeded', '1');
  }
  if (!setup.bridge) return;
  const { answers = {}, failures = {} } = setup.bridge;
  const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
  const calls: Array<{ cmd: string; args: unknown }> = [];
  let nextId = 1;
  w.__e2eBridge = {
    calls,
    emit(event: string, payload: unknown) {
      for (const l of [...listeners.values()]) if (l.event === event) l.handler(payload);
    },
    listenerCount(event: string) {
      return [...listeners.values()].filter((l) => l.event === event).length;
    },
  };
  w.__CORVANE_IPC__ = {
    invoke(cmd: string, args?: unknown) {
      calls.push({ cmd, args });
      if (cmd in failures) return Promise.reject(failures[cmd]);
      if (cmd in answers) return Promise.resolve(answers[cmd]);
      return Promise.reject(`command ${cmd} not allowed`);
    },
    listen(event: string, handler: (payload: unknown) => void) {
      const id = nextId++;
      listeners.set(id, { event, handler });
      return id;
    },
    unlisten(id: number) {
      listeners.delete(id);
    },
    channel() {
      return nextId++;
    },
    unchannel() {},
  };
}

export function bridgeFor(standin: Standin, extra: BridgeOptions = {}): BridgeOptions {
  return {
    answers: {
      get_backend_port: standin.port,
      get_api_key: standin.key,
      get_device_id: '3f1d2c4b-5a69-4c7d-8e9f-0a1b2c3d4e5f',
      exit_app: null,
      restart_app: null,
      retry_backend_spawn: null,
      open_folder: null,
      ...extra.answers,
    },
    failures: extra.failures,
  };
}

export async function installPageSetup(page: Page, storage: Record<string, string>, bridge: BridgeOptions | null): Promise<void> {
  await page.addInitScript(pageSetup, { storage, bridge });
}

/** Fires a shell event at every page listener of the fake bridge. */
export function emitShellEvent(page: Page, event: string, payload: unknown): Promise<void> {
  return page.evaluate(
    ([e, p]) => (window as unknown as { __e2eBridge: { emit(e: string, p: unknown): void } }).__e2eBridge.emit(e, p),
    [event, payload] as const,
  );
}

export function shellCalls(page: Page): Promise<Array<{ cmd: string; args: unknown }>> {
  return page.evaluate(() => (window as unknown as { __e2eBridge: { calls: Array<{ cmd: string; args: unknown }> } }).__e2eBridge.calls);
}

/** Waits until the page listens for a shell event (the layout registers them after mounting). */
export function listening(page: Page, event: string): Promise<unknown> {
  return eventually(
    () => page.evaluate((e) => (window as unknown as { __e2eBridge: { listenerCount(e: string): number } }).__e2eBridge.listenerCount(e), event),
    `a listener for ${event}`,
  );
}

export async function waitForShell(page: Page): Promise<void> {
  await page.locator('nav[aria-label="Main"]').waitFor({ state: 'visible', timeout: 10_000 });
}
