// @vitest-environment node
// The demo applications and the calls that read and change them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  activityCsv,
  daily,
  generateApplications,
  jobStats,
  overview,
  riskSignals,
  seedApplications,
} from './src/data/applications.mjs';
import WebSocket from 'ws';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

const NOW = new Date(2026, 4, 9, 14, 0, 0);

describe('demo applications', () => {
  it('are the same for the same size and clock, ids 1..n oldest first', () => {
    const a = generateApplications(200, { now: NOW });
    expect(generateApplications(200, { now: NOW })).toEqual(a);
    expect(a.map((r) => r.id)).toEqual(Array.from({ length: 200 }, (_, i) => i + 1));
  });

  it('hold together: applied records carry a date, only they carry outcomes, the figures agree', () => {
    const apps = generateApplications(1000, { now: NOW });
    for (const r of apps) {
      expect(['completed', 'in_progress', 'failed', 'skipped']).toContain(r.application_status);
      if (r.outcome !== null) expect(r.application_status).toBe('completed');
      if (r.application_status === 'completed') expect(r.applied_date).toBeTruthy();
      if (r.application_status === 'failed') expect(r.error_message).toBeTruthy();
    }
    const stats = jobStats(apps);
    const { overall, platforms } = overview(apps);
    expect(overall.total_applied).toBe(stats.applied);
    expect(overall.total_jobs_found - overall.total_applied - overall.total_failed - overall.total_skipped).toBe(stats.pending);
    expect(platforms.reduce((n, p) => n + p.total_applied, 0)).toBe(stats.applied);
    // Records whose date cannot be read are applied but on no day.
    const dated = apps.filter((r) => r.application_status === 'completed' && r.applied_date !== 'unknown').length;
    expect(daily(apps).daily_stats.reduce((n, d) => n + d.jobs_applied, 0)).toBe(dated);
  });

  it.each([[-1], [1.5], [100_001], ['many']])('refuse to seed %j applications', (size) => {
    expect(() => seedApplications({}, size)).toThrow(RangeError);
  });

  it('seed the largest size the jobs list asks for', () => {
    const state = {};
    seedApplications(state, 100_000, { now: NOW });
    expect(state.applications).toHaveLength(100_000);
    expect(state.nextApplicationId).toBe(100_001);
  });

  it('score the risk signals from the last week', () => {
    const signals = riskSignals(generateApplications(360, { now: NOW }), NOW);
    expect(['steady', 'cautious', 'active', 'aggressive']).toContain(signals.category);
    expect(signals.platform_mix_entropy).toBeGreaterThan(0);
    expect(signals.platform_mix_entropy).toBeLessThanOrEqual(1);
    expect(signals.account_age_days).toBeGreaterThanOrEqual(21);
  });

  it('export quoted CSV cells and neutralise spreadsheet formulas', () => {
    const [r] = generateApplications(1, { now: NOW });
    const csv = activityCsv([{ ...r, company: 'Quote "Co", Ltd', job_title: '=HYPERLINK("x")' }], NOW);
    const [header, row] = csv.split('\r\n');
    expect(header).toBe('id,date,platform,company,job_title,location,status,outcome,reason');
    expect(row).toContain('"Quote ""Co"", Ltd"');
    expect(row).toContain(`"'=HYPERLINK(""x"")"`);
  });
});

describe('application calls', () => {
  let s;
  const { call, get, post } = caller(() => s, 'key');

  beforeAll(async () => {
    s = await startStandin({ port: 0, apiKey: 'key' });
  });
  afterAll(() => s?.close());

  it('lists every application newest first, up to the limit', async () => {
    const { body } = await get('/api/jobs/applications?limit=100000');
    expect(body.jobs).toHaveLength(s.state.applications.length);
    expect(body.jobs[0].id).toBeGreaterThan(body.jobs.at(-1).id);
    expect((await get('/api/jobs/applications?limit=0')).status).toBe(422);
  });

  it('keeps an outcome and refuses unknown values and applications', async () => {
    const target = s.state.applications.find((r) => r.application_status === 'completed');
    expect((await call('PUT', `/api/jobs/${target.id}/outcome`, { outcome: 'offer' })).status).toBe(200);
    const listed = (await get('/api/jobs/applications?limit=100000')).body.jobs.find((r) => r.id === target.id);
    expect(listed.outcome).toBe('offer');
    expect((await call('PUT', `/api/jobs/${target.id}/outcome`, { outcome: null })).status).toBe(200);
    expect(s.state.applications.find((r) => r.id === target.id).outcome).toBeNull();
    expect((await call('PUT', `/api/jobs/${target.id}/outcome`, { outcome: 'hired' })).status).toBe(422);
    expect((await call('PUT', '/api/jobs/999999/outcome', { outcome: 'offer' })).status).toBe(404);
  });

  it('requeues failed applications by numeric id, and refuses anything else with a 4xx', async () => {
    const failed = (await get('/api/jobs/failed?limit=100')).body.jobs;
    expect(failed.length).toBeGreaterThan(1);
    const ids = failed.slice(0, 2).map((j) => j.id);
    expect((await call('POST', '/api/jobs/requeue', { job_ids: ids })).body).toEqual({ updated: 2 });
    expect((await call('POST', '/api/jobs/requeue', { job_ids: ids })).body).toEqual({ updated: 0 });
    expect((await call('POST', '/api/jobs/requeue', { job_ids: [null, 'x'] })).status).toBe(422);
    const left = (await get('/api/jobs/failed?limit=100')).body.jobs.map((j) => j.id);
    expect(left).not.toContain(ids[0]);
  });

  it('cleans stale pending applications once; the preview then finds none', async () => {
    const before = (await get('/api/jobs/cleanup/preview?days_old=7')).body;
    expect(before.stale_count).toBeGreaterThan(0);
    const cleaned = (await post('/api/jobs/cleanup?days_old=7')).body;
    expect(cleaned.deleted).toBe(before.stale_count);
    expect((await get('/api/jobs/cleanup/preview?days_old=7')).body.stale_count).toBe(0);
    expect((await post('/api/jobs/cleanup?days_old=7')).body.deleted).toBe(0);
  });

  it('moves a card for a reply read from the inbox and tells the status socket', async () => {
    const ws = new WebSocket(`ws://127.0.0.1:${s.port}/ws/jobs/status`, ['api-key.key']);
    const messages = [];
    ws.on('message', (d) => messages.push(JSON.parse(String(d))));
    await new Promise((resolve) => ws.once('open', resolve));
    const before = s.state.applications.filter((r) => r.outcome !== null).length;
    await call('PUT', '/api/settings/inbox', { enabled: true, email: 'me@example.com' });
    const check = (await post('/api/settings/inbox/check')).body;
    expect(check).toMatchObject({ success: true, moved: 1 });
    expect(s.state.applications.filter((r) => r.outcome !== null).length).toBe(before + 1);
    await expect.poll(() => messages.map((m) => m.type)).toContain('outcomes_updated');
    ws.close();
  });

  it('serves the activity export as a CSV body', async () => {
    const csv = await get('/api/risk/activity-export.csv');
    expect(csv.headers.get('content-type')).toContain('text/csv');
    expect(csv.body.split('\r\n')[0]).toBe('id,date,platform,company,job_title,location,status,outcome,reason');
    expect(csv.body.split('\r\n').length).toBeGreaterThan(10);
  });

  it('narrows the analytics to the asked days and board', async () => {
    const week = (await get('/api/analytics/overview?days=7')).body.overall;
    const all = (await get('/api/analytics/overview')).body.overall;
    expect(week.total_jobs_found).toBeLessThan(all.total_jobs_found);
    const indeed = (await get('/api/analytics/daily?days=30&platform=indeed')).body.daily_stats;
    const board = (await get('/api/analytics/platform/indeed?days=30')).body.stats;
    expect(indeed.reduce((n, d) => n + d.jobs_applied, 0)).toBe(board.total_applied);
    expect((await get('/api/analytics/daily?days=0')).status).toBe(422);
  });
});
