// @vitest-environment node
// Contract tests against the real stand-in, started as the shell starts it.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { baseDataDir } from './src/dataDir.mjs';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const bin = join(here, 'corvane-sidecar');

/** Starts the stand-in from an unrelated working directory and waits for its ready line; `onOutput` sees its output so far. */
function start({ testControl = true, env = {}, onOutput = () => {} } = {}) {
  const dataDir = mkdtempSync(join(tmpdir(), 'standin-'));
  const args = ['--port', '0', '--host', '127.0.0.1'];
  if (testControl) args.push('--test-control');
  const child = spawn(bin, args, {
    cwd: tmpdir(),
    env: { ...process.env, CORVANE_DATA_DIR: dataDir, CORVANE_STANDIN_TEST_CONTROL: '', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`no ready line; output: ${out}`)), 60_000);
    child.stdout.on('data', (d) => {
      out += d;
      onOutput(out);
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        const key = JSON.parse(readFileSync(join(dataDir, '.api_key'), 'utf8')).api_key;
        const base = `http://127.0.0.1:${m[1]}`;
        const port = Number(m[1]);
        resolve({
          child,
          exited,
          dataDir,
          key,
          base,
          port,
          api: caller(() => ({ port }), key).request,
          control: (path, body) =>
            fetch(`${base}/__control/${path}`, body === undefined ? {} : { method: 'POST', body: JSON.stringify(body) }),
          stop: () => {
            child.kill('SIGKILL');
            rmSync(dataDir, { recursive: true, force: true });
          },
        });
      }
    });
    child.stderr.on('data', (d) => (out += d));
    child.on('exit', () => reject(new Error(`exited early: ${out}`)));
  });
}

function openSocket(s, protocols) {
  const ws = new WebSocket(`ws://127.0.0.1:${s.port}/ws/jobs/status`, protocols);
  const messages = [];
  ws.on('message', (d) => messages.push(JSON.parse(String(d))));
  const opened = new Promise((resolve, reject) => {
    ws.once('open', () => resolve(ws));
    ws.once('error', reject);
    ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)));
  });
  return { ws, messages, opened };
}

/** Sends raw request bytes (no client rewrites the target) and returns the answer's status. */
function rawStatus(port, request) {
  return new Promise((resolve, reject) => {
    const socket = connect({ port, host: '127.0.0.1' });
    let answer = '';
    socket.on('data', (d) => {
      answer += d;
      const m = /^HTTP\/1\.1 (\d{3})/.exec(answer);
      if (m) {
        socket.destroy();
        resolve(Number(m[1]));
      }
    });
    socket.on('error', reject);
    socket.on('close', () => resolve(answer ? answer.slice(0, 40) : 'closed without an answer'));
    socket.write(request);
  });
}

const until = async (check, ms = 30_000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 10));
  }
};

describe('stand-in backend contract', () => {
  let s;
  beforeAll(async () => {
    s = await start();
  });
  afterAll(() => s?.stop());

  it('writes a fresh private key file into the data directory', async () => {
    expect(s.key).toMatch(/^[\w-]{32,}$/);
    expect(statSync(join(s.dataDir, '.api_key')).mode & 0o077).toBe(0);
    const other = await start({ testControl: false });
    try {
      expect(other.key).not.toBe(s.key);
    } finally {
      other.stop();
    }
  });

  it('demands the key on every /api/ call and answers errors with a JSON detail', async () => {
    const cases = [
      [{}, 401],
      [{ 'X-API-Key': 'wrong' }, 401],
      [{ 'X-API-Key': s.key }, 200],
    ];
    for (const [headers, status] of cases) {
      const res = await fetch(`${s.base}/api/settings`, { headers });
      expect(res.status).toBe(status);
      const body = await res.json();
      if (status === 401) expect(typeof body.detail).toBe('string');
      else expect(body.settings.display.time_format).toBe('12h');
    }
    const missing = await s.api('/api/no-such-thing');
    expect(missing.status).toBe(404);
    expect(await missing.json()).toEqual({ detail: 'Not Found' });
  });

  it('answers CORS preflights without the key', async () => {
    const res = await fetch(`${s.base}/api/jobs/linkedin`, {
      method: 'OPTIONS',
      headers: { Origin: 'http://localhost:1420', 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'x-api-key, content-type' },
    });
    expect(res.status).toBeLessThan(300);
    expect(res.headers.get('access-control-allow-methods')).toBe('GET, POST, PUT, DELETE');
    expect(res.headers.get('access-control-allow-headers')).toBe('X-API-Key, Content-Type');
  });

  it('accepts sockets only with the api-key sub-protocol and names it in the answer', async () => {
    await expect(openSocket(s).opened).rejects.toThrow('401');
    await expect(openSocket(s, ['api-key.wrong']).opened).rejects.toThrow('401');

    const { ws, messages, opened } = openSocket(s, [`api-key.${s.key}`]);
    await opened;
    expect(ws.protocol).toBe(`api-key.${s.key}`);
    await until(() => messages.length === 1);
    expect(messages[0].type).toBe('status_update');
    expect(messages[0].jobs.linkedin.status).toBe('idle');

    const pushed = { type: 'status_update', jobs: { linkedin: { status: 'running' } } };
    const res = await s.control('push', { message: pushed });
    expect(await res.json()).toEqual({ sent: 1 });
    await until(() => messages.length === 2);
    expect(messages[1]).toEqual(pushed);
    ws.close();
  });

  it('answers a malformed request target or %-escape with 400, on HTTP and socket upgrades, and keeps serving', async () => {
    const upgrade = 'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n';
    const cases = [
      ['DELETE /api/jobs/%E0%A4/browser-disconnected', `X-API-Key: ${s.key}\r\n`, 400],
      ['DELETE /api/jobs/%zz/browser-disconnected', `X-API-Key: ${s.key}\r\n`, 400],
      ['GET //', '', 400],
      ['GET //evil/api/settings', `X-API-Key: ${s.key}\r\n`, 400],
      ['GET //', upgrade, 400],
      ['GET //x/ws/jobs/status', upgrade, 400],
      ['GET /ws/jobs/%E0', upgrade, 404],
    ];
    for (const [line, headers, status] of cases) {
      expect([line, await rawStatus(s.port, `${line} HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}\r\n`)]).toEqual([line, status]);
    }
    expect(s.child.exitCode).toBeNull();
    expect((await s.api('/api/settings')).status).toBe(200);
  });

  it('scripts calls: a status with a detail, a body, a delay, a dropped connection, for a count of calls', async () => {
    await s.control('reset', {});
    const path = '/api/jobs/analytics';
    const script = (body) => s.control('script', { path, ...body });
    const unscripted = await (await s.api(path)).json();
    await script({ detail: 'Board is busy' });
    await script({ status: 409, detail: 'Already running', method: 'GET' });
    await script({ status: 200, body: { analytics: { total: 1 } } });
    await script({ drop: true });
    await script({ delayMs: 150 });
    const answers = [];
    for (let i = 0; i < 6; i++) {
      const started = Date.now();
      try {
        const res = await s.api(path);
        answers.push([res.status, await res.json(), Date.now() - started >= 150]);
      } catch (error) {
        answers.push(['dropped', String(error.cause?.code ?? error.message)]);
      }
    }
    // Only a lower bound on time: on a busy machine any call may be slow.
    expect(answers.slice(0, 3).map(([status, body]) => [status, body])).toEqual([
      [400, { detail: 'Board is busy' }],
      [409, { detail: 'Already running' }],
      [200, { analytics: { total: 1 } }],
    ]);
    expect(answers[3][0]).toBe('dropped');
    // The delayed call is answered late by the route itself; then the route answers at once.
    expect(answers[4]).toEqual([200, unscripted, true]);
    expect(answers[5][0]).toBe(200);

    await s.control('script', { path, count: -1, status: 503 });
    expect([(await s.api(path)).status, (await s.api(path)).status]).toEqual([503, 503]);
    await s.control('reset', {});
    expect((await s.api(path)).status).toBe(200);

    const refused = [
      {},
      { path: 'api/x' },
      { path, count: 0 },
      { path, status: 'teapot' },
      { path, delayMs: -1 },
      { path, drop: 'yes' },
      { path, detial: 'typo' },
      { path, query: 'export=true' },
      { path, query: { lines: 10 } },
    ];
    for (const body of refused) expect([body, (await s.control('script', body)).status]).toEqual([body, 422]);
  });

  it('a script with a query takes only the calls whose query has its values', async () => {
    await s.control('reset', {});
    const path = '/api/logs/linkedin';
    await s.control('script', { path, query: { export: 'true' }, status: 403, detail: 'Exports are switched off' });
    expect((await s.api(`${path}?lines=2000`)).status).toBe(200);
    expect((await s.api(`${path}?export=false`)).status).toBe(200);
    expect((await s.api(`${path}?export=true&lines=10000`)).status).toBe(403);
    expect((await s.api(`${path}?export=true`)).status).toBe(200);
  });

  it('holds scripted calls until a release, then answers them as scripted', async () => {
    await s.control('reset', {});
    const path = '/api/jobs/analytics';
    await s.control('script', { path, count: -1, hold: true, status: 409, detail: 'The store is locked' });
    const settled = [];
    const held = [0, 1].map((i) =>
      s.api(path).then(async (res) => {
        settled.push(i);
        return [res.status, await res.json()];
      }),
    );
    const calls = async (p) => (await (await s.control('requests')).json()).requests.filter((r) => r.path === p).length;
    await expect.poll(() => calls(path)).toBe(2);
    // A call to another path is answered while the two wait.
    expect((await s.api('/api/settings')).status).toBe(200);
    expect(settled).toEqual([]);

    expect(await (await s.control('release', { path })).json()).toEqual({ released: 2 });
    expect(await Promise.all(held)).toEqual([
      [409, { detail: 'The store is locked' }],
      [409, { detail: 'The store is locked' }],
    ]);
    // Released: later calls answer at once, as scripted, until a reset.
    expect((await s.api(path)).status).toBe(409);
    await s.control('script', { path: '/api/settings', hold: true });
    const waiting = s.api('/api/settings');
    await expect.poll(() => calls('/api/settings')).toBe(2);
    await s.control('reset', {});
    expect([(await waiting).status, (await s.api(path)).status]).toEqual([200, 200]);
    expect((await s.control('script', { path, hold: 'yes' })).status).toBe(422);
  });

  it('scripts failures for the next calls and records the requests', async () => {
    await s.control('reset', {});
    await s.control('fail', { path: '/api/jobs/analytics', count: 2, status: 503 });
    const statuses = [];
    for (let i = 0; i < 3; i++) statuses.push((await s.api('/api/jobs/analytics')).status);
    expect(statuses).toEqual([503, 503, 200]);
    const { requests } = await (await s.control('requests')).json();
    expect(requests.map((r) => `${r.method} ${r.path} ${r.hasKey}`)).toEqual(Array(3).fill('GET /api/jobs/analytics true'));
    expect(JSON.stringify(requests)).not.toContain(s.key);
  });

  it('keeps the UI error events it receives', async () => {
    const res = await s.api('/api/telemetry/event', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ event_type: 'error', message: 'boom' }),
    });
    expect(await res.json()).toEqual({ ok: true });
    const { events } = await (await s.control('telemetry')).json();
    expect(events.at(-1).message).toBe('boom');
  });
});

describe('route files', () => {
  const withStandin = async (extraRoutes, fn) => {
    const standin = await startStandin({ port: 0, apiKey: 'k', testControl: true, extraRoutes });
    try {
      await fn({ ...caller(() => standin, 'k'), port: standin.port });
    } finally {
      await standin.close();
    }
  };

  it('seed data sizes through the seeders they register', async () => {
    const things = (router, state, { seeder }) => {
      state.things ??= [];
      router.get('/api/things', () => ({ total: state.things.length }));
      seeder('things', (st, size) => {
        st.things = Array.from({ length: size }, (_, i) => ({ id: i }));
      });
    };
    await withStandin([things], async ({ get, post }) => {
      const seed = async (body) => {
        const res = await post('/__control/seed', body);
        return [res.status, res.body];
      };
      expect(await seed({ things: 2500 })).toEqual([200, { seeded: { things: 2500 } }]);
      expect((await get('/api/things')).body).toEqual({ total: 2500 });
      const refused = [
        [{ things: -1 }, 'things: size must be a whole number'],
        [{ things: 1.5 }, 'things: size must be a whole number'],
        [{}, 'name the data to seed: {"<name>": size}'],
      ];
      for (const [body, detail] of refused) expect(await seed(body)).toEqual([422, { detail }]);
      const [status, unknown] = await seed({ nothings: 3 });
      expect([status, unknown.detail]).toEqual([422, expect.stringMatching(/^no seeder named nothings \(known: .*\bthings\b/)]);
      expect((await get('/api/things')).body).toEqual({ total: 2500 });
    });
  });

  it('a path of its own wins over a pattern another file registered first', async () => {
    const pattern = (router) => {
      router.get('/api/widgets/{slug}', ({ params }) => ({ from: 'pattern', slug: params.slug }));
      router.socket('/ws/widgets/{slug}', (send, params) => send({ from: 'pattern', slug: params.slug }));
    };
    const literal = (router) => {
      router.get('/api/widgets/all', () => ({ from: 'literal' }));
      router.socket('/ws/widgets/all', (send) => send({ from: 'literal' }));
    };
    await withStandin([pattern, literal], async ({ get, port }) => {
      expect((await get('/api/widgets/all')).body).toEqual({ from: 'literal' });
      expect((await get('/api/widgets/dice')).body).toEqual({ from: 'pattern', slug: 'dice' });
      const ws = new WebSocket(`ws://127.0.0.1:${port}/ws/widgets/all`, ['api-key.k']);
      const first = await new Promise((resolve) => ws.on('message', (m) => resolve(JSON.parse(String(m)))));
      ws.close();
      expect(first).toEqual({ from: 'literal' });
    });
  });

  it('let a test store a value where a read shows it, as another writer would', async () => {
    const notes = (router, state) => {
      state.notes ??= [{ id: 1, text: 'first', rule: JSON.stringify({ field: 'title', value: 'intern' }) }];
      router.get('/api/notes', () => ({ notes: state.notes }));
      // Built afresh: the stored objects are given apart.
      router.get('/api/notes/copied', () => ({ notes: state.notes.map((n) => ({ ...n })) }), { stored: () => ({ notes: state.notes }) });
      router.get('/api/notes/count', () => ({ count: state.notes.length }));
    };
    await withStandin([notes], async ({ get, post }) => {
      const store = async (read, at, value) => {
        const res = await post('/__control/store', { read, at, value });
        return [res.status, res.body];
      };
      expect(await store('/api/notes', ['notes', 0, 'text'], 'from elsewhere')).toEqual([200, { stored: 'from elsewhere' }]);
      expect(await store('/api/notes/copied', ['notes', 0, 'rule', { json: true }, 'value'], 'senior')).toEqual([200, { stored: 'senior' }]);
      expect((await get('/api/notes')).body.notes[0]).toEqual({
        id: 1,
        text: 'from elsewhere',
        rule: JSON.stringify({ field: 'title', value: 'senior' }),
      });
      const [status, refusal] = await store('/api/notes/count', ['count'], 5);
      expect([status, refusal.detail]).toEqual([409, expect.stringContaining('does not show what was stored')]);
      const refused = [
        [{ read: '/api/notes', at: ['notes', 0, 'nothing'], value: 1 }, 422],
        [{ read: '/api/notes', at: [], value: 1 }, 422],
        [{ read: '/elsewhere', at: ['x'], value: 1 }, 422],
        [{ read: '/api/nowhere', at: ['x'], value: 1 }, 404],
        [{ read: '/api/notes', at: ['notes', 0, 'text'] }, 422],
      ];
      for (const [body, code] of refused) expect([body, (await post('/__control/store', body)).status]).toEqual([body, code]);
    });
  });

  it('may not answer a call another route file answers', async () => {
    const again = (router) => router.get('/api/jobs/{other}/browser-disconnected', () => ({}));
    const clash = (router) => router.delete('/api/jobs/{other}/browser-disconnected', () => ({}));
    await withStandin([again], async () => {}); // another method is another call
    await expect(withStandin([clash], async () => {})).rejects.toThrow(
      'DELETE /api/jobs/{}/browser-disconnected is registered twice (routes/core.mjs and extra route 1)',
    );
  });
});

describe('stand-in lifecycle', () => {
  it('has no control surface without the flag', async () => {
    const s = await start({ testControl: false });
    try {
      expect((await s.control('requests')).status).toBe(404);
    } finally {
      s.stop();
    }
  });

  it.each([
    ['a shutdown request', (s) => s.api('/api/system/shutdown', { method: 'POST' })],
    ['SIGTERM', (s) => s.child.kill('SIGTERM')],
    ['SIGINT', (s) => s.child.kill('SIGINT')],
  ])('exits with code 0 on %s', async (_label, stop) => {
    const s = await start({ testControl: false });
    try {
      await stop(s);
      await expect(s.exited).resolves.toEqual({ code: 0, signal: null });
    } finally {
      s.stop();
    }
  });

  it('listens only once the file CORVANE_STANDIN_LISTEN_WHEN names exists: a backend slow to become ready', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'standin-when-'));
    const go = join(folder, 'listen');
    let out = '';
    let up = false;
    const started = start({ testControl: false, env: { CORVANE_STANDIN_LISTEN_WHEN: go }, onOutput: (o) => (out = o) });
    void started.then(
      () => (up = true),
      () => {},
    );
    try {
      await until(() => out.includes(`waiting for ${go} before listening`));
      expect(up).toBe(false);
      writeFileSync(go, '');
      const s = await started;
      expect((await s.api('/api/settings')).status).toBe(200);
      s.stop();
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it('refuses a shutdown request without the key', async () => {
    const s = await start({ testControl: false });
    try {
      const res = await fetch(`${s.base}/api/system/shutdown`, { method: 'POST' });
      expect(res.status).toBe(401);
      expect((await s.api('/api/settings')).status).toBe(200);
    } finally {
      s.stop();
    }
  });
});

describe('data directory', () => {
  it.each([
    [{ CORVANE_DATA_DIR: '/c', QUILLSTEAD_DATA_DIR: '/q', HOME: '/h' }, '/c'],
    [{ QUILLSTEAD_DATA_DIR: '/q', HOME: '/h' }, '/q'],
    [{ XDG_DATA_HOME: '/x', HOME: '/h' }, '/x/Corvane'],
    [{ XDG_DATA_HOME: 'relative', HOME: '/h' }, '/h/.local/share/Corvane'],
    [{ HOME: '/h' }, '/h/.local/share/Corvane'],
    [{}, null],
  ])('resolves %j to %s like the shell', (env, expected) => {
    expect(baseDataDir(env)).toBe(expected);
  });
});
