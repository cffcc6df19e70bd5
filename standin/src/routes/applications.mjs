// The jobs list, the job statistics, queue maintenance and outcomes.
import { HttpError } from '../router.mjs';
import {
  DEFAULT_APPLICATIONS,
  MAX_APPLICATIONS,
  backendTime,
  jobStats,
  recordTime,
  seedApplications,
} from '../data/applications.mjs';

const OUTCOMES = new Set(['responded', 'interviewed', 'offer', 'landed', 'rejected']);
const DAY_MS = 86_400_000;

/** A whole-number query parameter within bounds, else the fallback; a malformed one is a 422. */
export function intParam(query, name, { fallback, min, max }) {
  const raw = query.get(name);
  if (raw === null || raw === '') return fallback;
  const n = Number(raw);
  if (!Number.isInteger(n) || n < min || n > max) {
    throw new HttpError(422, `${name} must be a whole number from ${min} to ${max}`);
  }
  return n;
}

const olderThan = (r, days, now) => {
  const t = recordTime(r);
  return t !== null && now - t.getTime() > days * DAY_MS;
};

export function register(router, state, helpers) {
  if (!state.applications) seedApplications(state, DEFAULT_APPLICATIONS);
  helpers.seeder('applications', (s, size) => seedApplications(s, size));

  const find = (id) => state.applications.find((r) => String(r.id) === String(id));

  router.get('/api/jobs/analytics', () => ({ analytics: jobStats(state.applications) }));

  router.get('/api/jobs/applications', ({ query }) => {
    const limit = intParam(query, 'limit', { fallback: 100, min: 1, max: MAX_APPLICATIONS });
    // Newest first: ids grow with time.
    const jobs = [];
    for (let i = state.applications.length - 1; i >= 0 && jobs.length < limit; i--) jobs.push(state.applications[i]);
    return { jobs, total: state.applications.length };
  });

  router.get('/api/jobs/failed', ({ query }) => {
    const limit = intParam(query, 'limit', { fallback: 100, min: 1, max: MAX_APPLICATIONS });
    const platform = query.get('platform');
    const jobs = [];
    for (let i = state.applications.length - 1; i >= 0 && jobs.length < limit; i--) {
      const r = state.applications[i];
      if (r.application_status !== 'failed' || (platform && r.platform !== platform)) continue;
      const { id, job_title, company, url, error_message, date_added } = r;
      jobs.push({ id, platform: r.platform, job_title, company, url, error_message, date_added });
    }
    return { jobs };
  });

  const stale = (days, platform, now = Date.now()) =>
    state.applications.filter(
      (r) => r.application_status === 'in_progress' && (!platform || r.platform === platform) && olderThan(r, days, now),
    );

  router.get('/api/jobs/cleanup/preview', ({ query }) => {
    const days = intParam(query, 'days_old', { fallback: 7, min: 1, max: 3650 });
    const n = stale(days, query.get('platform')).length;
    return { stale_count: n, days_old: days, message: `${n} pending jobs are older than ${days} days` };
  });

  router.post('/api/jobs/cleanup', ({ query }) => {
    const days = intParam(query, 'days_old', { fallback: 7, min: 1, max: 3650 });
    const gone = new Set(stale(days, query.get('platform')));
    state.applications = state.applications.filter((r) => !gone.has(r));
    return { deleted: gone.size, remaining: state.applications.filter((r) => r.application_status === 'in_progress').length };
  });

  router.delete('/api/jobs/expired', () => {
    // Sent applications are history; expired is what never went out and is over 30 days old.
    const now = Date.now();
    const before = state.applications.length;
    state.applications = state.applications.filter((r) => r.application_status === 'completed' || !olderThan(r, 30, now));
    return { deleted: before - state.applications.length };
  });

  router.post('/api/jobs/requeue', ({ body }) => {
    const ids = body?.job_ids;
    if (!Array.isArray(ids) || ids.length === 0 || !ids.every((id) => Number.isInteger(id))) {
      throw new HttpError(422, 'job_ids must be a non-empty list of numeric ids');
    }
    const wanted = new Set(ids.map(String));
    const now = backendTime(new Date());
    let updated = 0;
    for (const r of state.applications) {
      if (!wanted.has(String(r.id)) || (r.application_status !== 'failed' && r.application_status !== 'skipped')) continue;
      r.application_status = 'in_progress';
      r.error_message = null;
      r.date_added = now;
      updated++;
    }
    return { updated };
  });

  router.put('/api/jobs/{id}/outcome', ({ params, body }) => {
    const outcome = body?.outcome ?? null;
    if (!body || typeof body !== 'object' || !('outcome' in body) || (outcome !== null && !OUTCOMES.has(outcome))) {
      throw new HttpError(422, 'outcome must be one of responded, interviewed, offer, landed, rejected, or null');
    }
    const record = find(params.id);
    if (!record) throw new HttpError(404, `No application ${params.id}`);
    record.outcome = outcome;
    return { success: true, id: record.id, outcome };
  });
}
