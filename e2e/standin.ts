// The stand-in backend in the test worker's own process, as its own tests run it: its
// test control on, its own data folder and a port it picked itself. Starting one costs
// milliseconds where a process of its own took seconds on a busy machine.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect } from '@playwright/test';
import { newApiKey, writeApiKey } from '../standin/src/dataDir.mjs';
import { startStandin as listen } from '../standin/src/server.mjs';

/** How the next calls to a path answer (see standin/src/control.mjs). */
export interface Script {
  path: string;
  method?: string;
  /** Takes only calls whose query string has these values. */
  query?: Record<string, string>;
  /** How many calls; -1 for every call until a reset. Default 1. */
  count?: number;
  status?: number;
  /** Answers {"detail": detail}, with status 400 unless one is given. */
  detail?: string;
  body?: unknown;
  /** Answers late; with nothing else scripted the route itself answers. */
  delayMs?: number;
  /** Closes the connection without an answer. */
  drop?: boolean;
  /** Keeps each call waiting until `release`, then answers as scripted. */
  hold?: boolean;
}

export interface Standin {
  readonly port: number;
  readonly url: string;
  readonly key: string;
  dataDir: string;
  /** Any call of the test control: POST with a body, GET without. */
  control<T = unknown>(path: string, body?: unknown): Promise<T>;
  /** A call of the backend's own, with its key, past any page (another writer, or a look at what is stored); an error status rejects. */
  api<T = Record<string, unknown>>(method: string, path: string, body?: unknown): Promise<T>;
  script(script: Script): Promise<void>;
  /** Lets held calls (of one path, or all) answer; resolves to how many were waiting. */
  release(path?: string): Promise<number>;
  /** Fills demo data to sizes through the seeders route files registered: {"<name>": size}. */
  seed(sizes: Record<string, number>): Promise<void>;
  /** Merges into the demo state. */
  setState(patch: Record<string, unknown>): Promise<void>;
  /** Sends a socket message; resolves to how many sockets got it. */
  push(message: unknown, path?: string): Promise<number>;
  /** Sends a socket message once a page's socket on the path is open. */
  pushWhenOpen(message: unknown, path?: string): Promise<void>;
  closeSockets(path?: string): Promise<number>;
  /** The recorded /api/ calls and socket upgrades. */
  requests(): Promise<Array<{ method: string; path: string; query: string; hasKey: boolean; body?: unknown }>>;
  /** Ends it, as a backend that dies: it listens no more and its connections close; the data folder stays. */
  kill(): Promise<void>;
  /**
   * Starts it again in the same data folder, as a backend started again: a port of its
   * own choosing and a new key (`port`, `url` and `key` follow), fresh demo data.
   */
  restart(): Promise<void>;
  stop(): Promise<void>;
}

const JOBS_STATUS = '/ws/jobs/status';

/** One run of the stand-in in a data folder, with a key of its own written there; resolves once it listens. */
async function launch(dataDir: string) {
  const key = newApiKey();
  writeApiKey(dataDir, key);
  let ended = '';
  const server = await listen({
    host: '127.0.0.1',
    port: 0,
    apiKey: key,
    dataDir,
    // Files it saves "to the Desktop" stay in the test's data folder.
    desktopDir: join(dataDir, 'Desktop'),
    testControl: true,
    onShutdown: (why: string) => void stop(why),
  });
  const stop = async (why = 'stopped') => {
    if (ended) return;
    ended = why;
    await server.close();
  };
  return { port: server.port, key, url: `http://127.0.0.1:${server.port}`, ended: () => ended, stop };
}

/** Starts a stand-in and resolves once it listens. */
export async function startStandin(): Promise<Standin> {
  const dataDir = mkdtempSync(join(tmpdir(), 'corvane-e2e-data-'));
  let current = await launch(dataDir).catch((error: unknown) => {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  });

  const control = async <T>(path: string, body?: unknown): Promise<T> => {
    const { url, ended } = current;
    const res = await fetch(`${url}/__control/${path.replace(/^\/?(__control\/)?/, '')}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).catch((error: unknown) => {
      if (!ended()) throw error;
      throw new Error(`the stand-in ended (${ended()}) while the test used it`);
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`stand-in control ${path}: HTTP ${res.status} ${text}`);
    return (text ? JSON.parse(text) : null) as T;
  };
  const api = async <T>(method: string, path: string, body?: unknown): Promise<T> => {
    const res = await fetch(`${current.url}${path}`, {
      method,
      headers: { 'X-API-Key': current.key, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`${method} ${path}: HTTP ${res.status} ${text}`);
    return (text ? JSON.parse(text) : null) as T;
  };
  const push = async (message: unknown, path = JOBS_STATUS) =>
    (await control<{ sent: number }>('push', { path, message })).sent;

  return {
    get port() {
      return current.port;
    },
    get url() {
      return current.url;
    },
    get key() {
      return current.key;
    },
    dataDir,
    control,
    api,
    async script(script) {
      await control('script', script);
    },
    async release(path) {
      return (await control<{ released: number }>('release', path ? { path } : {})).released;
    },
    async seed(sizes) {
      await control('seed', sizes);
    },
    async setState(patch) {
      await control('state', patch);
    },
    push,
    async pushWhenOpen(message, path = JOBS_STATUS) {
      // The stand-in cannot tell when a page connects: push until a socket takes it.
      await expect
        .poll(() => push(message, path), { message: `a socket on ${path} to be open`, intervals: [50] })
        .toBeGreaterThan(0);
    },
    async closeSockets(path) {
      return (await control<{ closed: number }>('close-sockets', path ? { path } : {})).closed;
    },
    async requests() {
      return (await control<{ requests: Awaited<ReturnType<Standin['requests']>> }>('requests')).requests;
    },
    async kill() {
      await current.stop();
    },
    async restart() {
      await current.stop();
      current = await launch(dataDir);
    },
    async stop() {
      await current.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
