// @vitest-environment node
// Run alerts and review mode in the stand-in: the held wait answers when the
// review state changes, and the test control makes and resolves reviews.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

const KEY = 'k'.repeat(32);
let s;
const { call } = caller(() => s, KEY);
const control = (name, body) => call('POST', `/__control/${name}`, body);

beforeEach(async () => {
  s = await startStandin({ port: 0, apiKey: KEY, testControl: true });
});
afterEach(async () => {
  await s.close();
});

describe('review mode', () => {
  it('a held wait answers as soon as a review becomes pending, and a decision resolves it', async () => {
    // Held until the review is made (or, should the control call overtake it, answered after its hold).
    const held = call('GET', '/api/review/wait?timeout_ms=3000');
    const made = await control('review', {});
    expect(made.body).toMatchObject({ pending: true, silent: false, summary: { company: 'Northwind Analytics' } });
    expect((await held).body).toMatchObject({ pending: true, summary: { job_title: 'Senior Data Engineer' } });

    expect(await call('POST', '/api/review/respond', { decision: 'skip' })).toEqual({ status: 200, body: { ok: true, decision: 'skip' } });
    expect((await call('GET', '/api/review/wait?timeout_ms=0')).body).toEqual({ pending: false, silent: false, summary: null });
    expect((await call('POST', '/api/review/respond', { decision: 'skip' })).status).toBe(409);
    expect((await control('review', { summary: null })).body.decisions).toEqual([{ decision: 'skip', job_title: 'Senior Data Engineer' }]);
  });

  it.each([
    ['POST', '/api/review/respond', { decision: 'maybe' }],
    ['POST', '/api/review/enabled', { enabled: 'yes' }],
  ])('%s %s with %o is refused with 422', async (method, path, body) => {
    await control('review', {});
    expect((await call(method, path, body)).status).toBe(422);
  });

  it('answers after the asked hold; turning review mode off lets a waiting application go', async () => {
    expect((await call('GET', '/api/review/wait?timeout_ms=10')).body.pending).toBe(false);
    expect((await call('POST', '/api/review/enabled', { enabled: true })).body).toEqual({ enabled: true });
    await control('review', { summary: { job_title: 'Analyst' }, silent: true });
    expect((await call('GET', '/api/review/wait?timeout_ms=0')).body).toMatchObject({ pending: true, silent: true });
    await call('POST', '/api/review/enabled', { enabled: false });
    expect((await call('GET', '/api/review/wait?timeout_ms=0')).body.pending).toBe(false);
    expect((await call('GET', '/api/review/enabled')).body).toEqual({ enabled: false });
  });
});

it('lists the run alerts the state holds', async () => {
  expect((await call('GET', '/api/system/run-alerts')).body).toEqual({ alerts: [] });
  const alert = { id: 'a1', reason: 'proxy_auth_failed', platforms: ['dice'], message: 'Check the login.' };
  await call('POST', '/__control/state', { runAlerts: [alert] });
  expect((await call('GET', '/api/system/run-alerts')).body).toEqual({ alerts: [alert] });
});
