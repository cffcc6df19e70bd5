// Test-only control surface, present only when the stand-in is started with
// --test-control (or CORVANE_STANDIN_TEST_CONTROL=1).
//
//   POST /__control/push     {path?, message}            send to every socket on path (default /ws/jobs/status)
//   POST /__control/fail     {path, method?, count?, status?, detail?}
//                                                        the next count calls (default 1) answer status (default 503)
//   POST /__control/script   {path, method?, count?, status?, body?, delayMs?}
//                                                        scripted answers; count -1 = until reset
//   POST /__control/state    {settings?, missingInfo?, boards?}   merge into the demo state
//   POST /__control/close-sockets {path?}               close sockets from the server side
//   GET  /__control/requests                            the recorded /api/ requests and socket upgrades
//   GET  /__control/telemetry                           the UI error events received
//   POST /__control/reset                               drop scripts and recorded requests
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

export function registerControl({ state, scripts, recorded, sockets, push }) {
  const addScript = (b, defaults) => {
    if (!b || typeof b.path !== 'string') throw new HttpError(422, 'path is required');
    const count = b.count ?? defaults.count;
    if (!Number.isInteger(count) || count === 0 || count < -1) throw new HttpError(422, 'count must be a positive integer or -1');
    scripts.push({
      path: b.path,
      method: b.method ? String(b.method).toUpperCase() : undefined,
      status: b.status ?? defaults.status,
      body: b.body ?? (b.detail !== undefined ? { detail: b.detail } : undefined),
      delayMs: b.delayMs,
      remaining: count,
    });
    return { body: { ok: true, scripts: scripts.length } };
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
        case 'POST /__control/reset':
          scripts.length = 0;
          recorded.length = 0;
          return { body: { ok: true } };
        default:
          throw new HttpError(404, 'Not Found');
      }
    },
  };
}
