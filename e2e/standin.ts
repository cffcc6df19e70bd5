// The stand-in backend as a child process of the test worker, with its test
// control on, its own data folder and a port it picked itself.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect } from '@playwright/test';
import { ROOT } from './paths.ts';

const STANDIN = join(ROOT, 'standin', 'corvane-sidecar');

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
  /** Ends the process, as a backend that dies; the data folder stays. */
  kill(): Promise<void>;
  /**
   * Starts the process again in the same data folder, as a backend started again: a
   * port of its own choosing and a new key (`port`, `url` and `key` follow), fresh demo data.
   */
  restart(): Promise<void>;
  stop(): Promise<void>;
}

const JOBS_STATUS = '/ws/jobs/status';

/** One run of the stand-in's process in a data folder; resolves once it listens. */
async function launch(dataDir: string) {
  const child = spawn(process.execPath, [STANDIN, '--port', '0', '--host', '127.0.0.1', '--data-dir', dataDir, '--test-control'], {
    stdio: ['ignore', 'pipe', 'pipe'],
    // Files the stand-in saves "to the Desktop" stay in the test's data folder.
    env: { ...process.env, CORVANE_DATA_DIR: dataDir, CORVANE_STANDIN_DESKTOP_DIR: join(dataDir, 'Desktop') },
  });
  const run = { ended: '', output: '' };
  const exited = new Promise<void>((resolve) =>
    child.once('exit', (code, signal) => {
      run.ended = signal ? `signal ${signal}` : `exit code ${String(code)}`;
      resolve();
    }),
  );
  const port = await new Promise<number>((resolve, reject) => {
    // A busy two-core machine can take many seconds to start a process.
    const timer = setTimeout(() => reject(new Error(`the stand-in did not start:\n${run.output}`)), 90_000);
    child.stdout.on('data', (d: Buffer) => {
      run.output += d;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(run.output);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    child.stderr.on('data', (d: Buffer) => (run.output += d));
    void exited.then(() => {
      clearTimeout(timer);
      reject(new Error(`the stand-in ended before it listened:\n${run.output}`));
    });
  }).catch((error: unknown) => {
    child.kill('SIGKILL');
    throw error;
  });
  const key = String(JSON.parse(readFileSync(join(dataDir, '.api_key'), 'utf8')).api_key);

  // What the stand-in printed last, for the error when it ends while a test still uses it.
  const keepTail = (d: Buffer) => {
    run.output = (run.output + String(d)).slice(-4000);
  };
  child.stdout.removeAllListeners('data').on('data', keepTail);
  child.stderr.removeAllListeners('data').on('data', keepTail);

  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(killer);
    }
  };
  return { port, key, url: `http://127.0.0.1:${port}`, run, stop };
}

/** Starts a stand-in and resolves once it listens. */
export async function startStandin(): Promise<Standin> {
  const dataDir = mkdtempSync(join(tmpdir(), 'corvane-e2e-data-'));
  let current = await launch(dataDir).catch((error: unknown) => {
    rmSync(dataDir, { recursive: true, force: true });
    throw error;
  });

  const control = async <T>(path: string, body?: unknown): Promise<T> => {
    const { url, run } = current;
    const res = await fetch(`${url}/__control/${path.replace(/^\/?(__control\/)?/, '')}`, {
      method: body === undefined ? 'GET' : 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    }).catch((error: unknown) => {
      if (!run.ended) throw error;
      throw new Error(`the stand-in ended (${run.ended}) while the test used it; it printed last:\n${run.output}`);
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`stand-in control ${path}: HTTP ${res.status} ${text}`);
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
