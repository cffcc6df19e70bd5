// The stand-in's HTTP and WebSocket server.
import { createServer } from 'node:http';
import { readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { timingSafeEqual } from 'node:crypto';
import { WebSocketServer } from 'ws';
import { HttpError, RawBody, Router } from './router.mjs';
import { createState } from './state.mjs';
import { registerControl } from './control.mjs';

const MAX_BODY_BYTES = 10 * 1024 * 1024;
const MAX_RECORDED = 1000;
const routesDir = join(dirname(fileURLToPath(import.meta.url)), 'routes');

const CORS_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PUT, DELETE',
  'Access-Control-Allow-Headers': 'X-API-Key, Content-Type',
  'Access-Control-Max-Age': '600',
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

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (c) => {
      size += c.length;
      if (size > MAX_BODY_BYTES) {
        reject(new HttpError(413, 'Request body too large'));
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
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

/** Loads every route file; a page adds its routes in a file of its own. */
async function loadRoutes(router, state, helpers) {
  const files = readdirSync(routesDir).filter((f) => f.endsWith('.mjs')).sort();
  for (const f of files) {
    const mod = await import(pathToFileURL(join(routesDir, f)).href);
    mod.register(router, state, helpers);
  }
}

/**
 * Starts the stand-in. Resolves once it listens, with its port, a way to push
 * socket messages and a close function.
 */
export async function startStandin({ host = '127.0.0.1', port = 8080, apiKey, testControl = false, onShutdown }) {
  if (!apiKey) throw new Error('an API key is required');
  const state = createState();
  const router = new Router();
  const sockets = new Map(); // path -> Set<WebSocket>
  const scripts = []; // scripted answers: { method, path, status, body, remaining, delayMs }
  const recorded = [];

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

  const helpers = { push, jobsStatusMessage };
  await loadRoutes(router, state, helpers);

  const control = testControl
    ? registerControl({ state, scripts, recorded, sockets, push })
    : null;

  let shuttingDown = false;

  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://standin');
    const path = url.pathname;
    const method = req.method ?? 'GET';

    if (method === 'OPTIONS') {
      res.writeHead(204, CORS_HEADERS);
      res.end();
      return;
    }

    try {
      if (control && path.startsWith('/__control/')) {
        const body = parseBody(await readBody(req), 'application/json');
        const answer = await control.handle(method, path, body);
        send(res, answer.status ?? 200, answer.body ?? {});
        return;
      }

      if (!path.startsWith('/api/')) throw new HttpError(404, 'Not Found');

      const given = req.headers['x-api-key'];
      const entry = { method, path, query: url.search, hasKey: given !== undefined, at: Date.now() };
      recorded.push(entry);
      if (recorded.length > MAX_RECORDED) recorded.shift();

      if (!keyMatches(given, apiKey)) throw new HttpError(401, 'Missing or invalid API key');

      const raw = await readBody(req);
      const body = parseBody(raw, req.headers['content-type']);
      if (body !== undefined && !Buffer.isBuffer(body)) entry.body = body;

      const scripted = scripts.find((s) => s.path === path && (!s.method || s.method === method) && s.remaining !== 0);
      if (scripted) {
        if (scripted.remaining > 0) scripted.remaining--;
        if (scripted.delayMs) await new Promise((r) => setTimeout(r, scripted.delayMs));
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
      const result = await found.handler({ params: found.params, query: url.searchParams, body, state, push, req });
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
  });

  const wss = new WebSocketServer({
    noServer: true,
    handleProtocols: (protocols) => {
      const wanted = `api-key.${apiKey}`;
      for (const p of protocols) if (keyMatches(p, wanted)) return p;
      return false;
    },
  });

  server.on('upgrade', (req, socket, head) => {
    const url = new URL(req.url ?? '/', 'http://standin');
    const offered = String(req.headers['sec-websocket-protocol'] ?? '')
      .split(',')
      .map((p) => p.trim())
      .filter(Boolean);
    recorded.push({ method: 'WS', path: url.pathname, query: url.search, hasKey: offered.length > 0, at: Date.now() });
    if (recorded.length > MAX_RECORDED) recorded.shift();

    const reject = (status, text) => {
      socket.write(`HTTP/1.1 ${status} ${text}\r\nConnection: close\r\nContent-Length: 0\r\n\r\n`);
      socket.destroy();
    };
    const route = router.matchSocket(url.pathname);
    if (!route) return reject(404, 'Not Found');
    if (!offered.some((p) => keyMatches(p, `api-key.${apiKey}`))) return reject(401, 'Unauthorized');

    wss.handleUpgrade(req, socket, head, (ws) => {
      const set = sockets.get(url.pathname) ?? new Set();
      sockets.set(url.pathname, set);
      set.add(ws);
      ws.on('close', () => set.delete(ws));
      ws.on('error', () => set.delete(ws));
      try {
        route.onConnect((msg) => ws.send(typeof msg === 'string' ? msg : JSON.stringify(msg)), route.params);
      } catch (err) {
        console.error(`[standin] socket ${url.pathname}: ${err}`);
      }
    });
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
      for (const set of sockets.values()) for (const ws of set) ws.terminate();
      wss.close();
      server.closeAllConnections?.();
      server.close(() => resolve());
    });

  return { port: server.address().port, host, state, push, close };
}
