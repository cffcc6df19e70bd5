// Test-only control surface, present only when the stand-in is started with
// --test-control (or CORVANE_STANDIN_TEST_CONTROL=1).
//
//   POST /__control/script   {path, method?, query?, count?, status?, detail?, body?, delayMs?, drop?, hold?}
//                            how the next `count` calls (default 1; -1 = until reset) to path answer:
//                            a status with {detail} or a body, after delayMs, or a dropped
//                            connection (drop: true); with only delayMs the route answers late;
//                            hold: true keeps each call waiting until a release;
//                            query: {name: value} takes only calls whose query has those values
//   POST /__control/release  {path?}                lets held calls (of one path, or all) answer as scripted;
//                                                   later calls of a released script are no longer held
//   POST /__control/fail     the same, with status 503 by default
//   POST /__control/seed     {"<name>": size, ...}  runs the seeders route files registered
//   POST /__control/push     {path?, message}       send to every socket on path (default /ws/jobs/status)
//   POST /__control/state    {...}                  merge into the demo state
//   POST /__control/close-sockets {path?}           close sockets from the server side
//   GET  /__control/requests                        the recorded /api/ requests and socket upgrades
//   GET  /__control/telemetry                       the UI error events received
//   POST /__control/reset                           drop scripts and recorded requests; held calls answer
//   POST /__control/store    {read, at, value}      another writer: stores `value` where GET `read` (path and
//                                                   query) shows it, at the members `at` (a step {"json": true}
//                                                   goes into a text holding JSON); 409 when that read does
//                                                   not show it stored there afterwards
//   POST /__control/<name>                          a call a route file added with helpers.control(name, fn)
import { HttpError } from './router.mjs';

function merge(target, patch) {
  for (const [k, v] of Object.entries(patch ?? {})) {
    if (v && typeof v === 'object' && !Array.isArray(v) && target[k] && typeof target[k] === 'object') {
      merge(target[k], v);
    } else {
      target[k] = v;
    }
  }
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** Reads a script's body; every field is checked so a typo fails loudly. */
function readScript(b, defaults) {
  if (!isObject(b) || typeof b.path !== 'string' || !b.path.startsWith('/')) {
    throw new HttpError(422, 'path is required and starts with "/"');
  }
  const known = new Set(['path', 'method', 'query', 'count', 'status', 'detail', 'body', 'delayMs', 'drop', 'hold']);
  const unknown = Object.keys(b).filter((k) => !known.has(k));
  if (unknown.length) throw new HttpError(422, `unknown script fields: ${unknown.join(', ')}`);
  const count = b.count ?? defaults.count;
  if (!Number.isInteger(count) || count === 0 || count < -1) throw new HttpError(422, 'count must be a positive integer or -1');
  const status = b.status ?? defaults.status ?? (b.detail !== undefined ? 400 : undefined);
  if (status !== undefined && !(Number.isInteger(status) && status >= 100 && status <= 599)) {
    throw new HttpError(422, 'status must be an HTTP status');
  }
  if (b.delayMs !== undefined && !(Number.isInteger(b.delayMs) && b.delayMs >= 0)) {
    throw new HttpError(422, 'delayMs must be a whole number of milliseconds');
  }
  if (b.drop !== undefined && typeof b.drop !== 'boolean') throw new HttpError(422, 'drop must be true or false');
  if (b.hold !== undefined && typeof b.hold !== 'boolean') throw new HttpError(422, 'hold must be true or false');
  if (b.query !== undefined && !(isObject(b.query) && Object.values(b.query).every((v) => typeof v === 'string'))) {
    throw new HttpError(422, 'query must map names to strings');
  }
  return {
    path: b.path,
    method: b.method ? String(b.method).toUpperCase() : undefined,
    query: b.query,
    status: b.drop ? undefined : status,
    body: b.body ?? (b.detail !== undefined ? { detail: b.detail } : undefined),
    delayMs: b.delayMs ?? 0,
    drop: b.drop === true,
    hold: b.hold === true,
    /** Wakes the calls this script holds. */
    waiting: [],
    remaining: count,
  };
}

/** Resolves when the script lets its call go on: at once unless it holds calls. */
export function heldBy(script) {
  if (!script.hold) return Promise.resolve();
  return new Promise((resolve) => script.waiting.push(resolve));
}

function release(script) {
  script.hold = false;
  for (const wake of script.waiting.splice(0)) wake();
}

/** The scripted answer for this call, counted down; undefined when none is scripted. */
export function takeScript(scripts, method, path, search = '') {
  const params = new URLSearchParams(search);
  const queryMatches = (s) => !s.query || Object.entries(s.query).every(([k, v]) => params.get(k) === v);
  const scripted = scripts.find(
    (s) => s.path === path && (!s.method || s.method === method) && queryMatches(s) && s.remaining !== 0,
  );
  if (scripted && scripted.remaining > 0) scripted.remaining--;
  return scripted;
}

const isJsonStep = (step) => isObject(step) && step.json === true;
const isStep = (step) => typeof step === 'string' || (Number.isInteger(step) && step >= 0) || isJsonStep(step);

/** The value at `at` inside `node`, or undefined. */
export function valueAt(node, at) {
  let v = node;
  for (const step of at) {
    if (isJsonStep(step)) {
      if (typeof v !== 'string') return undefined;
      try {
        v = JSON.parse(v);
      } catch {
        return undefined;
      }
    } else {
      if (v === null || typeof v !== 'object') return undefined;
      v = v[step];
    }
  }
  return v;
}

/** Sets the value at `at` inside `node` (objects in place; a text of JSON written anew). */
export function storeAt(node, at, value) {
  const [step, ...rest] = at;
  if (node === null || typeof node !== 'object' || isJsonStep(step) || !(step in node)) {
    throw new HttpError(422, `nothing is stored at ${JSON.stringify(at)}`);
  }
  if (rest.length === 0) {
    node[step] = value;
  } else if (isJsonStep(rest[0])) {
    const inner = valueAt(node[step], [rest[0]]);
    if (inner === undefined) throw new HttpError(422, `${JSON.stringify(step)} holds no JSON`);
    if (rest.length === 1) node[step] = JSON.stringify(value);
    else {
      storeAt(inner, rest.slice(1), value);
      node[step] = JSON.stringify(inner);
    }
  } else {
    storeAt(node[step], rest, value);
  }
}

export function registerControl({ state, scripts, recorded, sockets, seeders, controls = new Map(), push, read }) {
  const addScript = (b, defaults) => {
    scripts.push(readScript(b, defaults));
    return { body: { ok: true, scripts: scripts.length } };
  };

  const seed = (b) => {
    if (!isObject(b) || Object.keys(b).length === 0) throw new HttpError(422, 'name the data to seed: {"<name>": size}');
    for (const [name, size] of Object.entries(b)) {
      if (!seeders.has(name)) {
        throw new HttpError(422, `no seeder named ${name} (known: ${[...seeders.keys()].sort().join(', ') || 'none'})`);
      }
      if (!Number.isInteger(size) || size < 0) throw new HttpError(422, `${name}: size must be a whole number`);
    }
    const seeded = {};
    for (const [name, size] of Object.entries(b)) {
      seeders.get(name)(state, size);
      seeded[name] = size;
    }
    return { body: { seeded } };
  };

  return {
    async handle(method, path, b) {
      switch (`${method} ${path}`) {
        case 'POST /__control/push': {
          if (!b || b.message === undefined) throw new HttpError(422, 'message is required');
          return { body: { sent: push(b.path ?? '/ws/jobs/status', b.message) } };
        }
        case 'POST /__control/fail':
          return addScript(b, { count: 1, status: 503 });
        case 'POST /__control/script':
          return addScript(b, { count: 1, status: undefined });
        case 'POST /__control/seed':
          return seed(b);
        case 'POST /__control/state':
          merge(state, b);
          return { body: { ok: true } };
        case 'POST /__control/close-sockets': {
          let n = 0;
          for (const [p, set] of sockets) {
            if (b?.path && b.path !== p) continue;
            for (const ws of set) {
              ws.close(1011, 'closed by test control');
              n++;
            }
          }
          return { body: { closed: n } };
        }
        case 'GET /__control/requests':
          return { body: { requests: recorded } };
        case 'GET /__control/telemetry':
          return { body: { events: state.telemetry } };
        case 'POST /__control/release': {
          const released = scripts.filter((s) => !b?.path || s.path === b.path);
          const calls = released.reduce((n, s) => n + s.waiting.length, 0);
          released.forEach(release);
          return { body: { released: calls } };
        }
        case 'POST /__control/store': {
          if (!isObject(b) || typeof b.read !== 'string' || !b.read.startsWith('/api/')) throw new HttpError(422, 'read names a GET path under /api/');
          if (!Array.isArray(b.at) || b.at.length === 0 || !b.at.every(isStep)) throw new HttpError(422, 'at lists the members leading to the value');
          if (!('value' in b)) throw new HttpError(422, 'value is required');
          storeAt(await read(b.read, { stored: true }), b.at, b.value);
          const shown = valueAt(await read(b.read), b.at);
          if (JSON.stringify(shown) !== JSON.stringify(b.value)) {
            throw new HttpError(409, `GET ${b.read} does not show what was stored at ${JSON.stringify(b.at)}: its answer is built afresh`);
          }
          return { body: { stored: shown } };
        }
        case 'POST /__control/reset':
          scripts.forEach(release);
          scripts.length = 0;
          recorded.length = 0;
          return { body: { ok: true } };
        default: {
          const own = method === 'POST' ? controls.get(path.slice('/__control/'.length)) : undefined;
          if (!own) throw new HttpError(404, 'Not Found');
          return { body: (await own(b, state)) ?? { ok: true } };
        }
      }
    },
  };
}
