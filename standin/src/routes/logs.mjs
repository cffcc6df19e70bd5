// A board's log: its recent lines, the sanitized export, clearing it, and the
// live socket that streams new lines. `POST /__control/state {"logs": {"rate":
// {"linkedin": 200}}}` sets how many lines a second a board writes ("*" for every
// board); without a rate a running board writes one a second. The rate "all" feeds
// the all-boards socket alone, with lines of every board in turn.
import { HttpError } from '../router.mjs';
import { createLogs, logEntry, sanitize } from '../data/logs.mjs';
import { BOARDS } from '../state.mjs';

const KEEP = 20_000;
const TICK_MS = 50;

export function register(router, state, { push, seeder, onClose }) {
  state.logs ??= createLogs(BOARDS);
  const logs = () => state.logs;
  const entriesOf = (slug) => {
    if (!BOARDS.includes(slug)) throw new HttpError(404, `Unknown platform: ${slug}`);
    return (logs().entries[slug] ??= []);
  };

  // Each board writes lines at its rate; each is kept and sent to the board's sockets.
  // The writer starts with the first look at a log (so a stand-in nobody reads logs
  // of keeps no timer) and then runs for the stand-in's life.
  const owed = Object.fromEntries(BOARDS.map((s) => [s, 0]));
  owed.all = 0;
  let allWritten = 0;
  const rateOf = (slug) => {
    const rates = logs().rate ?? {};
    if (slug === 'all') return Number(rates.all) || 0;
    return Number(rates[slug] ?? rates['*'] ?? (state.boards[slug]?.status === 'running' ? 1 : 0)) || 0;
  };
  let timer = null;
  let last = 0;
  const tick = () => {
    const now = Date.now();
    const seconds = (now - last) / 1000;
    last = now;
    for (const slug of BOARDS) {
      const rate = rateOf(slug);
      if (rate <= 0) {
        owed[slug] = 0;
        continue;
      }
      owed[slug] += rate * seconds;
      const entries = entriesOf(slug);
      for (; owed[slug] >= 1; owed[slug]--) {
        const n = logs().written[slug] ?? 0;
        logs().written[slug] = n + 1;
        const entry = logEntry(slug, n, new Date(now));
        entries.push(entry);
        push(`/ws/logs/${slug}`, { type: 'log', ...entry });
      }
      if (entries.length > KEEP) entries.splice(0, entries.length - KEEP);
    }
    owed.all = rateOf('all') > 0 ? owed.all + rateOf('all') * seconds : 0;
    for (; owed.all >= 1; owed.all--, allWritten++) {
      push('/ws/logs/all', { type: 'log', ...logEntry(BOARDS[allWritten % BOARDS.length], allWritten, new Date(now)) });
    }
  };
  const writer = () => {
    if (timer) return;
    last = Date.now();
    timer = setInterval(tick, TICK_MS);
    timer.unref?.();
  };
  onClose(() => {
    clearInterval(timer);
    timer = null;
  });

  router.get('/api/logs/{slug}', ({ params, query }) => {
    writer();
    const entries = entriesOf(params.slug.toLowerCase());
    const lines = Math.max(1, Math.min(KEEP, Number(query.get('lines')) || 2000));
    const last = entries.slice(-lines);
    if (query.get('export') === 'true') {
      return { logs: last.map((e) => sanitize(`[${e.timestamp}] ${e.level.toUpperCase()}: ${e.message}`)).join('\n') };
    }
    return { logs: last.map(({ timestamp, level, message }) => ({ timestamp, level, message })) };
  });

  router.post('/api/logs/{slug}/clear', ({ params }) => {
    entriesOf(params.slug.toLowerCase()).length = 0;
    return { success: true };
  });

  router.socket('/ws/logs/{slug}', () => writer());
  // The all-boards socket carries the system's own lines too (routes/system.mjs).
  router.socket('/ws/logs/all', () => writer());

  // Every board's log filled to a number of lines, the newest one a second apart up to now.
  seeder('logs', (st, size) => {
    const now = Date.now();
    for (const slug of BOARDS) {
      st.logs.entries[slug] = Array.from({ length: Math.min(size, KEEP) }, (_, i) => logEntry(slug, i, new Date(now - (size - i) * 1000)));
      st.logs.written[slug] = size;
    }
  });
}
