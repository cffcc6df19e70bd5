// Analytics series, risk signals and the activity export, all derived from the
// demo applications.
import { RawBody } from '../router.mjs';
import {
  activityCsv,
  boardStats,
  companies,
  daily,
  heatmap,
  hourly,
  inRange,
  jobTitles,
  locations,
  overview,
  reasons,
  riskSignals,
  sessions,
  successRateDaily,
} from '../data/applications.mjs';
import { intParam } from './applications.mjs';

export function register(router, state) {
  /** The applications of the asked range and board. */
  const selected = (query, platform = query.get('platform')) =>
    inRange(state.applications, {
      days: intParam(query, 'days', { fallback: null, min: 1, max: 3650 }),
      platform: platform || null,
    });

  router.get('/api/analytics/overview', ({ query }) => overview(selected(query, null)));
  router.get('/api/analytics/platform/{slug}', ({ query, params }) => boardStats(selected(query, params.slug)));

  const series = {
    '/api/analytics/daily': daily,
    '/api/analytics/reasons': reasons,
    '/api/analytics/success-rate-daily': successRateDaily,
    '/api/analytics/sessions': sessions,
    '/api/analytics/locations': locations,
    '/api/jobs/analytics/companies': companies,
    '/api/jobs/analytics/hourly': hourly,
    '/api/jobs/analytics/heatmap': heatmap,
  };
  for (const [path, derive] of Object.entries(series)) {
    router.get(path, ({ query }) => derive(selected(query)));
  }
  router.get('/api/jobs/analytics/job-titles', () => jobTitles(state.applications));

  router.get('/api/risk/signals', () => riskSignals(state.applications));
  router.get(
    '/api/risk/activity-export.csv',
    () =>
      new RawBody(activityCsv(state.applications), {
        'Content-Type': 'text/csv; charset=utf-8',
        'Content-Disposition': 'attachment; filename="activity-90d.csv"',
      }),
  );
}
