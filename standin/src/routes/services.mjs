// Application services: run alerts and review mode with its held wait.
//
// Test control: POST /__control/review {"summary": {...} | null, "silent": false}
// makes an application pending (the demo one when `summary` is left out) or
// resolves it; either wakes every held wait. Answers the review state and the
// decisions received so far.
import { createServicesState, demoReviewSummary } from '../data/services.mjs';
import { HttpError } from '../router.mjs';

const DECISIONS = new Set(['approve', 'skip', 'stop']);
const MAX_HOLD_MS = 60_000;

export function register(router, state, { control }) {
  const initial = createServicesState();
  state.runAlerts ??= initial.runAlerts;
  state.review ??= initial.review;

  router.get('/api/system/run-alerts', () => ({ alerts: state.runAlerts }));

  // Held wait requests, woken when the review state changes.
  const waiters = new Set();
  const reviewState = () => ({
    pending: state.review.pending !== null,
    silent: state.review.pending !== null && state.review.silent === true,
    summary: state.review.pending,
  });
  const changed = () => {
    for (const wake of [...waiters]) wake();
  };

  router.get('/api/review/enabled', () => ({ enabled: state.review.enabled }));

  router.post('/api/review/enabled', ({ body }) => {
    if (!body || typeof body.enabled !== 'boolean') throw new HttpError(422, 'enabled must be true or false');
    state.review.enabled = body.enabled;
    // Without review mode a waiting application goes ahead on its own.
    if (!body.enabled && state.review.pending) {
      state.review.pending = null;
      changed();
    }
    return { enabled: state.review.enabled };
  });

  router.get('/api/review/wait', ({ query, req }) => {
    const asked = Number(query.get('timeout_ms') ?? 25_000);
    const holdMs = Number.isFinite(asked) ? Math.min(Math.max(0, Math.trunc(asked)), MAX_HOLD_MS) : 25_000;
    // Answers when the state changes, after the hold, or (to nobody) when the caller goes away.
    return new Promise((resolve) => {
      const socket = req.socket;
      const done = () => {
        clearTimeout(timer);
        waiters.delete(done);
        socket.off('close', done);
        resolve(reviewState());
      };
      const timer = setTimeout(done, holdMs);
      waiters.add(done);
      socket.on('close', done);
    });
  });

  router.post('/api/review/respond', ({ body }) => {
    const decision = body?.decision;
    if (!DECISIONS.has(decision)) throw new HttpError(422, 'decision must be "approve", "skip" or "stop"');
    if (!state.review.pending) throw new HttpError(409, 'No application is waiting for review');
    state.review.decisions.push({ decision, job_title: state.review.pending.job_title });
    state.review.pending = null;
    changed();
    return { ok: true, decision };
  });

  control('review', (body) => {
    const b = body && typeof body === 'object' ? body : {};
    if (b.summary !== undefined && b.summary !== null && typeof b.summary !== 'object') {
      throw new HttpError(422, 'summary must be an object or null');
    }
    state.review.pending = b.summary === undefined ? demoReviewSummary() : b.summary;
    state.review.silent = b.silent === true;
    changed();
    return { ...reviewState(), decisions: state.review.decisions };
  });
}
