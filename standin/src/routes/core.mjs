// Calls the interface's frame makes on every start.
import { HttpError } from '../router.mjs';

export function register(router, state, { jobsStatusMessage }) {
  router.get('/api/settings', () => ({ settings: state.settings }));

  router.get('/api/jobs/status', () => state.boards);

  router.delete('/api/jobs/{slug}/browser-disconnected', ({ params }) => {
    const board = state.boards[params.slug];
    if (!board) throw new HttpError(404, `Unknown platform: ${params.slug}`);
    board.browser_disconnected = false;
    return { success: true };
  });

  router.post('/api/telemetry/event', ({ body }) => {
    if (!body || typeof body !== 'object') throw new HttpError(422, 'Expected a JSON object');
    state.telemetry.push(body);
    if (state.telemetry.length > 200) state.telemetry.shift();
    return { ok: true };
  });

  router.socket('/ws/jobs/status', (send) => send(jobsStatusMessage()));
}
