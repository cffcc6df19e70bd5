// @vitest-environment node
// The stand-in's panels, logs and scheduling: state changes as the calls change it.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

const KEY = 'k'.repeat(32);
let s;

const { get, post } = caller(() => s, KEY);

beforeEach(async () => {
  s = await startStandin({ port: 0, apiKey: KEY });
});
afterEach(async () => {
  await s.close();
});

describe('missing information', () => {
  it('answers a board and a run by the board, and a retry empties the item once', async () => {
    const all = (await get('/api/jobs/missing-info?days=14')).body;
    expect(all.total).toBe(all.items.reduce((n, i) => n + i.count, 0));
    const dice = (await get('/api/jobs/missing-info?days=7&platform=dice&since=2026-05-01T00:00:00Z')).body;
    expect(dice.items.map((i) => i.key)).toEqual(['security_clearance_level']);
    expect(dice.profile_gaps).toEqual([]);

    expect((await post('/api/jobs/missing-info/desired_salary_range/retry')).body).toMatchObject({ requeued: 3 });
    const after = (await get('/api/jobs/missing-info?days=14')).body;
    expect(after.items.map((i) => i.key)).toEqual(['security_clearance_level']);
    expect((await post('/api/jobs/missing-info/nothing/retry')).status).toBe(404);
  });
});

describe('logs', () => {
  it('streams a board at the rate set, keeps what it writes, and clears', async () => {
    s.state.logs.rate = { dice: 100 };
    const ws = new WebSocket(`ws://127.0.0.1:${s.port}/ws/logs/dice`, [`api-key.${KEY}`]);
    const got = [];
    ws.on('message', (d) => got.push(JSON.parse(String(d))));
    await new Promise((r) => ws.once('open', r));
    await expect.poll(() => got.length, { timeout: 5000 }).toBeGreaterThan(50);
    expect(got[0]).toMatchObject({ type: 'log', platform: 'dice' });
    expect(typeof got[0].timestamp).toBe('string');
    s.state.logs.rate = { dice: 0 };
    ws.close();

    const stored = (await get('/api/logs/dice?lines=20000')).body.logs;
    expect(stored.length).toBeGreaterThanOrEqual(got.length);
    expect((await get('/api/logs/dice?lines=10')).body.logs).toHaveLength(10);
    const sanitized = (await get('/api/logs/dice?export=true&lines=10000')).body.logs;
    expect(typeof sanitized).toBe('string');
    expect(sanitized).not.toMatch(/#apply-button/);

    await post('/api/logs/dice/clear');
    expect((await get('/api/logs/dice')).body.logs).toEqual([]);
    expect((await get('/api/logs/monster')).status).toBe(404);
  });

  it('feeds the all-boards socket alone at its own rate, every board in turn', async () => {
    s.state.logs.rate = { all: 100 };
    const ws = new WebSocket(`ws://127.0.0.1:${s.port}/ws/logs/all`, [`api-key.${KEY}`]);
    const got = [];
    ws.on('message', (d) => got.push(JSON.parse(String(d))));
    await new Promise((r) => ws.once('open', r));
    await expect.poll(() => got.length, { timeout: 5000 }).toBeGreaterThan(50);
    s.state.logs.rate = { all: 0 };
    ws.close();
    expect(new Set(got.map((m) => m.platform)).size).toBeGreaterThan(1);
    expect(got.every((m) => m.type === 'log' && m.message)).toBe(true);
  });
});

describe('scheduling', () => {
  it.each([
    [{ platform: 'dice', enabled: true, time_of_day: '9:00 AM' }, 'time_of_day must look like 09:00 AM'],
    [{ platform: 'dice', enabled: true, repeat_interval_mins: -30 }, 'repeat_interval_mins must be a whole number of minutes, at least 1'],
    [{ platform: 'dice', enabled: true, window_duration_mins: 90.5 }, 'window_duration_mins must be a whole number of minutes, at least 1'],
    [{ platform: 'dice', enabled: 'yes' }, 'enabled must be true or false'],
    [{ platform: 'dice', enabled: true, schedule_type: 'weekly', days_of_week: 'funday' }, 'days_of_week must list days such as mon,wed,fri'],
    [{ platform: 'monster', enabled: true }, 'Unknown platform: monster'],
  ])('refuses %j', async (body, detail) => {
    expect(await post('/api/schedule', body)).toEqual({ status: 422, body: { detail } });
  });

  it('creates and updates a board’s schedule, and refuses a board the test names', async () => {
    const created = await post('/api/schedule', {
      platform: 'glassdoor',
      enabled: true,
      schedule_type: 'daily',
      time_of_day: '10:30 AM',
      days_of_week: null,
      repeat_interval_mins: 45,
      max_duration_mins: 120,
      // What the page sends for "Stop repeating after" 36 hr.
      window_duration_mins: 2160,
    });
    expect(created.status).toBe(200);
    const listed = (await get('/api/schedule')).body.schedules.find((x) => x.platform === 'glassdoor');
    expect(listed).toMatchObject({
      time_of_day: '10:30 AM',
      repeat_interval_mins: 45,
      window_duration_mins: 2160,
      next_run_at: expect.stringMatching(/ 10:30:00$/),
    });

    s.state.scheduling.refuse = { glassdoor: 'Locked' };
    expect(await post('/api/schedule', { platform: 'glassdoor', enabled: false })).toEqual({ status: 409, body: { detail: 'Locked' } });
  });
});
