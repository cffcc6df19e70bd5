// @vitest-environment node
// The job-board calls of the stand-in: state changes as the calls change it.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

const KEY = 'k'.repeat(32);
let s;

const { call, get, post } = caller(() => s, KEY);

/** A jobs-status socket with the messages it received, and a wait for one that matches. */
async function statusSocket() {
  const ws = new WebSocket(`ws://127.0.0.1:${s.port}/ws/jobs/status`, [`api-key.${KEY}`]);
  const messages = [];
  const waiters = [];
  ws.on('message', (d) => {
    const m = JSON.parse(String(d));
    messages.push(m);
    for (const w of [...waiters]) {
      if (!w.match(m)) continue;
      waiters.splice(waiters.indexOf(w), 1);
      w.resolve(m);
    }
  });
  await new Promise((resolve, reject) => ws.once('open', resolve).once('error', reject));
  const next = (match) =>
    new Promise((resolve) => {
      const seen = messages.find(match);
      if (seen) return resolve(seen);
      waiters.push({ match, resolve });
    });
  return { ws, messages, next };
}

beforeEach(async () => {
  s = await startStandin({ port: 0, apiKey: KEY });
  s.state.boardConfig.runTiming = { progressMs: 0, stopMs: 0 };
});
afterEach(async () => {
  await s.close();
});

describe('run actions', () => {
  it('a start makes the board run and the socket reports each change', async () => {
    const sock = await statusSocket();
    expect((await post('/api/jobs/linkedin')).status).toBe(200);
    await sock.next((m) => m.jobs?.linkedin?.status === 'running');
    expect((await post('/api/jobs/linkedin/pause')).status).toBe(200);
    await sock.next((m) => m.jobs?.linkedin?.status === 'paused');
    expect((await post('/api/jobs/linkedin/resume')).status).toBe(200);
    await sock.next((m) => m.jobs?.linkedin?.status === 'running');
    expect((await post('/api/jobs/linkedin/stop')).status).toBe(200);
    await sock.next((m) => m.jobs?.linkedin?.status === 'completed');
    expect((await get('/api/jobs/status')).body.linkedin.status).toBe('completed');
    sock.ws.close();
  });

  it('stops in two steps unless stopped again', async () => {
    s.state.boardConfig.runTiming.stopMs = 60_000;
    await post('/api/jobs/dice');
    await post('/api/jobs/dice/stop');
    expect((await get('/api/jobs/status')).body.dice.status).toBe('stopping');
    await post('/api/jobs/dice/stop');
    expect((await get('/api/jobs/status')).body.dice.status).toBe('completed');
  });

  it.each([
    ['a board that is not signed in', () => {}, 'wellfound', /Sign in to Wellfound first/],
    ['a board already running', () => post('/api/jobs/dice'), 'dice', /already running/],
    ['a board at its cap', () => (s.state.boardConfig.limits.dice.applied_today = 15), 'dice', /daily cap/],
    [
      'a fourth board at once',
      async () => {
        for (const slug of ['indeed', 'dice', 'linkedin']) await post(`/api/jobs/${slug}`);
      },
      'glassdoor',
      /concurrent platforms/i,
    ],
  ])('refuses to start %s with a 4xx', async (_label, arrange, slug, detail) => {
    await arrange();
    const res = await post(`/api/jobs/${slug}`);
    expect(res.status).toBe(409);
    expect(res.body.detail).toMatch(detail);
  });

  it('refuses actions that do not fit the state', async () => {
    expect((await post('/api/jobs/dice/pause')).status).toBe(409);
    expect((await post('/api/jobs/dice/resume')).status).toBe(409);
    expect((await post('/api/jobs/dice/stop')).status).toBe(409);
    expect((await post('/api/jobs/monster')).status).toBe(404);
  });
});

describe('settings merged per board', () => {
  it('jobs per run keeps the other boards', async () => {
    await post('/api/settings/job-search', { num_jobs_to_apply: { dice: 30 } });
    const { body } = await get('/api/settings/job-search');
    expect(body.settings.num_jobs_to_apply).toEqual({ linkedin: 15, indeed: 10, dice: 30 });
    expect((await post('/api/settings/job-search', { num_jobs_to_apply: { dice: 501 } })).status).toBe(422);
  });

  it('routing with an empty password keeps the stored one', async () => {
    const before = (await get('/api/settings/proxy')).body.proxy;
    expect(before).toMatchObject({ password_set: true, disabled_platforms: ['linkedin'] });
    expect(before).not.toHaveProperty('password');
    await post('/api/settings/proxy', { ...before, password: '', disabled_platforms: ['linkedin', 'dice'] });
    expect(s.state.boardConfig.proxy.password).toBe('demo-secret');
    expect(s.state.boardConfig.proxy.disabled_platforms).toEqual(['linkedin', 'dice']);
    await post('/api/settings/proxy', { ...before, password: 'new' });
    expect(s.state.boardConfig.proxy.password).toBe('new');
  });

  it('pace saves only the changed key', async () => {
    await post('/api/settings/speed', { dice: 'fast' });
    const { settings } = (await get('/api/settings/speed')).body;
    expect([settings.dice, settings.wellfound, settings.delay_multiplier]).toEqual(['fast', 'medium', 1]);
    expect((await post('/api/settings/speed', { dice: 'normal' })).status).toBe(422);
  });

  it('run configuration: own titles win, blank titles inherit the profile', async () => {
    expect((await get('/api/jobs/dice/run-config')).body.config).toMatchObject({
      jobTitles: '',
      resolvedJobTitles: ['Software Engineer', 'Backend Developer'],
      jobTitlesInherited: true,
    });
    const saved = await post('/api/jobs/dice/run-config', { jobTitles: 'SRE, ', experienceLevels: ['senior', 'entry', 'x'] });
    expect(saved.body).toMatchObject({ success: true, job_titles: ['SRE'] });
    expect((await get('/api/jobs/dice/run-config')).body.config).toMatchObject({
      experienceLevels: ['entry', 'senior'],
      jobTitlesInherited: false,
    });
    s.state.boardConfig.profileJobTitles = [];
    expect((await get('/api/jobs/job-title-readiness')).body.ready).toMatchObject({ dice: true, indeed: false });
  });

  it('cap override: a whole number from 1 to 500, or null for the default', async () => {
    expect((await call('PUT', '/api/platforms/dice/limits', { override: 40 })).status).toBe(200);
    expect((await get('/api/platforms/dice/limits')).body.effective).toBe(40);
    expect((await call('PUT', '/api/platforms/dice/limits', { override: 12.5 })).status).toBe(422);
    await call('PUT', '/api/platforms/dice/limits', { override: null });
    expect((await get('/api/platforms/dice/limits')).body.effective).toBe(15);
  });
});

describe('sign-in', () => {
  it('verifying after opening the browser signs the board in; signing out clears it', async () => {
    expect((await get('/api/auth/health/wellfound')).body.needs_reauth).toBe(true);
    expect((await post('/api/auth/wellfound/verify-session')).body.verified).toBe(false);
    await post('/api/auth/wellfound/login');
    expect((await post('/api/auth/wellfound/verify-session')).body.verified).toBe(true);
    const health = (await get('/api/auth/health/wellfound')).body;
    expect(health).toMatchObject({ status: 'healthy', needs_reauth: false });
    expect(typeof health.details.verified_at).toBe('number');
    expect((await get('/api/jobs/status')).body.wellfound.cookies_available).toBe(true);
    await call('DELETE', '/api/auth/wellfound/cookies');
    expect((await get('/api/auth/health/wellfound')).body.needs_reauth).toBe(true);
  });

  it('a verified sign-in takes the board off the expired list', async () => {
    expect((await get('/api/system/signin-needed')).body.platforms).toEqual(['glassdoor']);
    await post('/api/auth/glassdoor/login');
    await post('/api/auth/glassdoor/verify-session');
    expect((await get('/api/system/signin-needed')).body.platforms).toEqual([]);
  });

  it('keeps a saved sign-in for Dice only and never gives the password back', async () => {
    expect((await get('/api/auth/linkedin/saved-sign-in')).status).toBe(404);
    const saved = await post('/api/auth/dice/saved-sign-in', { email: ' jo@example.com ', password: 'pw' });
    expect(saved.body).toEqual({ saved: true, email_hint: 'j•••@example.com' });
    expect(JSON.stringify((await get('/api/auth/dice/saved-sign-in')).body)).not.toContain('pw');
    await call('DELETE', '/api/auth/dice/saved-sign-in');
    expect((await get('/api/auth/dice/saved-sign-in')).body).toEqual({ saved: false, email_hint: null });
  });
});

describe('a running board', () => {
  it('applies on every tick: counts, its cap, the jobs list and the socket follow', async () => {
    const cfg = s.state.boardConfig;
    cfg.runTiming.progressMs = 20;
    cfg.limits.dice.applied_today = 13;
    const before = s.state.applications.length;
    const sock = await statusSocket();
    await post('/api/jobs/dice');
    const ended = await sock.next((m) => m.jobs?.dice?.status === 'completed');
    expect(ended.jobs.dice).toMatchObject({ jobs_applied: 2, daily_limit_reached: true });
    expect(s.state.applications.slice(before).map((a) => [a.platform, a.application_status])).toEqual([
      ['dice', 'completed'],
      ['dice', 'completed'],
    ]);
    expect(sock.messages.filter((m) => m.type === 'job_update')).toHaveLength(2);
    sock.ws.close();
  });
});
