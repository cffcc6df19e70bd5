// The stand-in's HTTP and WebSocket server.
import { createServer } from 'node:http';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { timingSafeEqual } from 'node:crypto';
import { WebSocketServer } from 'ws';
import { HttpError, RawBody, Router } from './router.mjs';
import { createState } from './state.mjs';
import { heldBy, registerControl, takeScript } from './control.mjs';

// Uploads carry files of up to 10 MB; a multipart body adds its framing.
const MAX_BODY_BYTES = 11 * 1024 * 1024;
const MAX_RECORDED = 1000;
const routesDir = join(dirname(fileURLToPath(import.meta.url)), 'routes');

const CORS_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE',
  'Access-Control-Allow-Headers': 'X-API-Key, Content-Type',
  'Access-Control-Max-Age': '600',
  // Downloads name their file in this header; the page reads it across origins.
  'Access-Control-Expose-Headers': 'Content-Disposition',
};

function keyMatches(given, key) {
  if (typeof given !== 'string') return false;
  const a = Buffer.from(given);
  const b = Buffer.from(key);
  return a.length === b.length && timingSafeEqual(a, b);
}

function send(res, status, body) {
  const text = JSON.stringify(body);
  res.writeHead(status, {
    ...CORS_HEADERS,
    'Content-Type': 'application/json',
    'Content-Length': Buffer.byteLength(text),
  });
  res.end(text);
}

// A body over the limit is read to its end without being kept, so that the
// client, still sending, receives the 413 answer instead of a reset.
function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size <= MAX_BODY_BYTES) chunks.push(c);
    });
    req.on('end', () => {
      if (size > MAX_BODY_BYTES) reject(new HttpError(413, `Request body is larger than ${MAX_BODY_BYTES} bytes`));
      else resolve(Buffer.concat(chunks));
    });
    req.on('error', reject);
  });
}

function parseBody(buf, contentType) {
  if (buf.length === 0) return undefined;
  if ((contentType ?? '').includes('application/json')) {
    try {
      return JSON.parse(buf.toString('utf8'));
    } catch {
      throw new HttpError(422, 'Request body is not valid JSON');
    }
  }
  return buf;
}

/**
 * A request target's path (still %-encoded, never resolved) and query; null
 * when it is not a path at all ("//", "*", an absolute address).
 */
export function splitTarget(target = '/') {
  const q = target.indexOf('?');
  const path = q < 0 ? target : target.slice(0, q);
  if (!path.startsWith('/') || path.startsWith('//')) return null;
  const search = q < 0 ? '' : target.slice(q);
  return { path, search, query: new URLSearchParams(search) };
}

/** Loads every route file; a page adds its routes in a file of its own. */
async function loadRoutes(router, state, helpers, extraRoutes) {
  const files = readdirSync(routesDir).filter((f) => f.endsWith('.mjs')).sort();
  const registers = [];
  for (const f of files) {
    const mod = await import(pathToFileURL(join(routesDir, f)).href);
    registers.push([`routes/${f}`, mod.register]);
  }
  extraRoutes.forEach((register, i) => registers.push([`extra route ${i + 1}`, register]));
  for (const [name, register] of registers) {
    router.registering = name;
    helpers.registering = name;
    register(router, state, helpers);
  }
  router.registering = undefined;
}

/**
 * Starts the stand-in. Resolves once it listens, with its port, a way to push
 * socket messages and a close function.
 * @param {{ host?: string, port?: number, apiKey: string, dataDir?: string | null, desktopDir?: string | null,
 *   testControl?: boolean, onShutdown?: (why: string) => void, extraRoutes?: Function[] }} options
 */
export async function startStandin({
  host = '127.0.0.1',
  port = 8080,
  apiKey,
  dataDir = null,
  desktopDir = null,
  testControl = false,
  onShutdown,
  extraRoutes = [],
}) {
  if (!apiKey) throw new Error('an API key is required');
  const state = createState();
  const router = new Router();
  const sockets = new Map(); // path -> Set<WebSocket>
  const scripts = []; // scripted answers: { method, path, status, body, remaining, delayMs, drop, hold, waiting }
  const recorded = [];
  const seeders = new Map(); // name -> (state, size) => void
  const controls = new Map(); // name -> (body, state) => answer body
  const closers = []; // what a route file stops when the stand-in closes (its timers)

  const push = (path, message) => {
    const text = typeof message === 'string' ? message : JSON.stringify(message);
    let n = 0;
    for (const ws of sockets.get(path) ?? []) {
      if (ws.readyState === ws.OPEN) {
        ws.send(text);
        n++;
      }
    }
    return n;
  };

  const jobsStatusMessage = () => {
    const jobs = {};
    for (const [slug, b] of Object.entries(state.boards)) {
      jobs[slug] = {
        status: b.status,
        jobs_found: b.jobs_found,
        jobs_applied: b.jobs_applied,
        jobs_failed: b.jobs_failed,
        jobs_skipped: b.jobs_skipped,
        start_time: b.start_time,
        error_message: b.error_message,
        daily_limit_reached: b.daily_limit_reached,
      };
    }
    return { type: 'status_update', jobs };
  };

  const helpers = {
    push,
    jobsStatusMessage,
    /** The base data directory the stand-in wrote its key to; null when started without one. */
    dataDir,
    /** Where files saved "to the Desktop" go; null for CORVANE_STANDIN_DESKTOP_DIR, else ~/Desktop. */
    desktopDir,
    /** Runs `fn` when the stand-in closes: a route file's timers stop with it. */
    onClose(fn) {
      closers.push(fn);
    },
    /** Lets `POST /__control/seed {"<name>": size}` fill the demo state to a size. */
    seeder(name, fn) {
      if (typeof name !== 'string' || !name || typeof fn !== 'function') throw new Error('seeder(name, fn) needs a name and a function');
      if (seeders.has(name)) throw new Error(`seeder ${name} is registered twice (${helpers.registering})`);
      seeders.set(name, fn);
    },
    /** Adds `POST /__control/<name>`: the handler gets the JSON body and the state and returns the answer. */
    control(name, fn) {
      if (typeof name !== 'string' || !/^[a-z][a-z0-9-]*$/.test(name) || typeof fn !== 'function') {
        throw new Error('control(name, fn) needs a lower-case name and a function');
      }
      if (controls.has(name)) throw new Error(`control ${name} is registered twice (${helpers.registering})`);
      controls.set(name, fn);
    },
  };
  await loadRoutes(router, state, helpers, extraRoutes);

  /** A read's answer, as GET `target` gives it, or (`stored`) as the stored state's own objects. */
  const read = async (target, { stored = false } = {}) => {
    const t = splitTarget(target);
    const found = t && router.match('GET', t.path);
    if (!found || found.notAllowed) throw new HttpError(404, `No read at ${target}`);
    const context = { params: found.params, query: t.query, body: undefined, state, push, req: null };
    return (stored && found.stored ? found.stored : found.handler)(context);
  };

  const control = testControl
    ? registerControl({ state, scripts, recorded, sockets, seeders, controls, push, read })
    : null;

  let shuttingDown = false;

  const answer = async (req, res) => {
    const method = req.method ?? 'GET';
    const target = splitTarget(req.url);
    const path = target?.path ?? String(req.url);

    if (method === 'OPTIONS') {
      res.writeHead(204, CORS_HEADERS);
      res.end();
      return;
    }

    try {
      if (!target) throw new HttpError(400, 'Malformed request target');

      if (control && path.startsWith('/__control/')) {
        const body = parseBody(await readBody(req), 'application/json');
        const answer = await control.handle(method, path, body);
        send(res, answer.status ?? 200, answer.body ?? {});
        return;
      }

      if (!path.startsWith('/api/')) throw new HttpError(404, 'Not Found');

      const given = req.headers['x-api-key'];
      const entry = { method, path, query: target.search, hasKey: given !== undefined, at: Date.now() };
      recorded.push(entry);
      if (recorded.length > MAX_RECORDED) recorded.shift();

      if (!keyMatches(given, apiKey)) throw new HttpError(401, 'Missing or invalid API key');

      const raw = await readBody(req);
      const body = parseBody(raw, req.headers['content-type']);
      if (body !== undefined && !Buffer.isBuffer(body)) entry.body = body;

      const scripted = takeScript(scripts, method, path, target.search);
      if (scripted) {
        await heldBy(scripted);
        if (scripted.delayMs) await new Promise((r) => setTimeout(r, scripted.delayMs));
        if (scripted.drop) {
          req.socket.destroy();
          return;
        }
        if (scripted.status !== undefined || scripted.body !== undefined) {
          const status = scripted.status ?? 200;
          send(res, status, scripted.body ?? (status >= 400 ? { detail: `Scripted failure (${status})` } : {}));
          return;
        }
      }

      if (method === 'POST' && path === '/api/system/shutdown') {
        send(res, 200, { status: 'shutting down' });
        if (!shuttingDown) {
          shuttingDown = true;
          setTimeout(() => onShutdown?.('shutdown request'), 50);
        }
        return;
      }

      const found = router.match(method, path);
      if (!found) throw new HttpError(404, 'Not Found');
      if (found.notAllowed) throw new HttpError(405, 'Method Not Allowed');
      const result = await found.handler({ params: found.params, query: target.query, body, state, push, req });
      if (result instanceof RawBody) {
        res.writeHead(200, { ...CORS_HEADERS, ...result.headers, 'Content-Length': Buffer.byteLength(result.body) });
        res.end(result.body);
      } else if (result && typeof result === 'object' && result.__status) {
        send(res, result.__status, result.body ?? {});
      } else {
        send(res, 200, result ?? {});
      }
    } catch (err) {
      if (err instanceof HttpError) {
        send(res, err.status, { detail: err.detail });
      } else {
        console.error(`[standin] ${method} ${path} failed: ${err?.stack ?? err}`);
        send(res, 500, { detail: 'Internal error in the stand-in service' });
      }
    }
  };

  const server = createServer((req, res) => {
    answer(req, res).catch((err) => {
      // Answering itself failed (the peer went away): drop the connection.
      console.error(`[standin] ${req.method} ${req.url}: ${err?.stack ?? err}`);
      res.destroy();
    });
  });

  const wss = new WebSocketServer({
    noServer: true,
    handleProtocols: (protocols) => {
      const wanted = `api-key.${apiKey}`;
      for (const p of protocols) if (keyMatches(p, wanted)) return p;
      return false;
    },
  });

  const upgrade = (req, socket, head) => {
    const reject = (status, text) => {
      socket.end(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
    };
    const target = splitTarget(req.url);
    if (!target) return reject(400, 'Bad Request');
    const offered = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((p) => p.trim())
      .filter(Boolean);
    recorded.push({ method: 'WS', path: target.path, query: target.search, hasKey: offered.length > 0, at: Date.now() });
    if (recorded.length > MAX_RECORDED) recorded.shift();

    let route;
    try {
      route = router.matchSocket(target.path);
    } catch (err) {
      if (err instanceof HttpError) return reject(err.status, 'Bad Request');
      throw err;
    }
    if (!route) return reject(404, 'Not Found');
    if (!offered.some((p) => keyMatches(p, `api-key.${apiKey}`))) return reject(401, 'Unauthorized');

    wss.handleUpgrade(req, socket, head, (ws) => {
      const set = sockets.get(target.path) ?? new Set();
      sockets.set(target.path, set);
      set.add(ws);
      ws.on('close', () => set.delete(ws));
      ws.on('error', () => set.delete(ws));
      try {
        route.onConnect((msg) => ws.send(typeof msg === 'string' ? msg : JSON.stringify(msg)), route.params);
      } catch (err) {
        console.error(`[standin] socket ${target.path}: ${err}`);
      }
    });
  };

  server.on('upgrade', (req, socket, head) => {
    // A peer that goes away mid-answer must not end the process.
    socket.on('error', () => socket.destroy());
    try {
      upgrade(req, socket, head);
    } catch (err) {
      console.error(`[standin] upgrade ${req.url}: ${err?.stack ?? err}`);
      socket.destroy();
    }
  });

  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve();
    });
  });

  const close = () =>
    new Promise((resolve) => {
      for (const stop of closers.splice(0)) stop();
      for (const set of sockets.values()) for (const ws of set) ws.terminate();
      wss.close();
      server.closeAllConnections?.();
      server.close(() => resolve());
    });

  return { port: server.address().port, host, state, push, close };
}
