// @vitest-environment node
// The settings page's calls against the stand-in, in process.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

let s;
let dataDir;
const { call } = caller(() => s, 'k');
const settings = async () => (await call('GET', '/api/settings')).body.settings;

beforeAll(async () => {
  dataDir = mkdtempSync(join(tmpdir(), 'corvane-standin-settings-'));
  s = await startStandin({ port: 0, apiKey: 'k', dataDir });
});
afterAll(async () => {
  await s.close();
  rmSync(dataDir, { recursive: true, force: true });
});

describe('the settings write', () => {
  it('stores a typed AI key under its provider, and a missing or empty key keeps it', async () => {
    const ai = { use_own_ai_provider: true, provider: 'openai', llm_model: 'gpt-4o' };
    expect((await call('POST', '/api/settings', { ai: { ...ai, api_key: 'sk-first' } })).status).toBe(200);
    expect((await settings()).ai).toEqual({ ...ai, api_keys_set: { openai: true } });
    for (const body of [{ ai }, { ai: { ...ai, api_key: '' } }]) await call('POST', '/api/settings', body);
    expect((await call('POST', '/api/settings/ai/test/openai', {})).body).toEqual({ success: true, message: 'Key works.' });
    expect(JSON.stringify(await settings())).not.toContain('sk-first');
  });

  it.each([
    [{ display: { time_format: '25h' } }, 'Invalid value for display.time_format: "25h"'],
    [{ performance: { max_concurrent_browsers: 11 } }, 'Invalid value for performance.max_concurrent_browsers: 11'],
    [{ ai: { provider: 'mistral' } }, 'Invalid value for ai.provider: "mistral"'],
    [{ schedule: {} }, 'Unknown settings section schedule'],
    [{ display: { colour: 'red' } }, 'Unknown setting display.colour'],
  ])('refuses %j with 422', async (body, detail) => {
    const before = await settings();
    expect(await call('POST', '/api/settings', body)).toEqual({ status: 422, body: { detail } });
    expect(await settings()).toEqual(before);
  });

  it('mirrors the privacy switches into config.json for the shell', async () => {
    await call('POST', '/api/settings', { privacy: { crash_reporting_enabled: true } });
    expect(JSON.parse(readFileSync(join(dataDir, 'config.json'), 'utf8')).privacy).toMatchObject({ crash_reporting_enabled: true });
  });

  it('refreshes models only with a stored key', async () => {
    expect((await call('POST', '/api/settings/ai/models/groq/refresh')).status).toBe(400);
    expect((await call('GET', '/api/settings/ai/models/groq')).body).toEqual({ models: [] });
    expect((await call('POST', '/api/settings/ai/models/openai/refresh')).body.models.length).toBeGreaterThan(0);
    expect((await call('GET', '/api/settings/ai/models/nobody')).status).toBe(404);
  });
});

describe('the proxy test', () => {
  it.each([
    ['the stored password when the field is empty', { host: 'proxy.example.net', port: '8080', username: 'corvane', password: '' }, true],
    ['a typed password that is wrong', { host: 'proxy.example.net', port: 8080, username: 'corvane', password: 'nope' }, false],
    ['an unreachable host', { host: 'gone.invalid', port: 8080, username: '', password: '' }, false],
  ])('%s', async (_name, body, success) => {
    const { status, body: answer } = await call('POST', '/api/settings/proxy/test', body);
    expect(status).toBe(200);
    expect(answer.success).toBe(success);
    if (success) expect(answer).toMatchObject({ proxy_ip: '203.0.113.45', real_ip: '198.51.100.7' });
    else expect(answer.error).toMatch(/407|reach/);
  });

  it('needs a host and a port', async () => {
    for (const body of [{ host: 'h', port: '' }, { host: '', port: 8080 }, { host: 'h', port: 70000 }]) {
      expect((await call('POST', '/api/settings/proxy/test', body)).status).toBe(422);
    }
  });
});

describe('the CAPTCHA solver and résumé tailoring', () => {
  it('keeps the mode, the key state and the tailoring switch', async () => {
    expect((await call('POST', '/api/settings/captcha-keys', { capsolver_api_key: '   ' })).status).toBe(422);
    await call('POST', '/api/settings/captcha-keys', { capsolver_api_key: ' CAP-123 ' });
    expect((await call('GET', '/api/settings/captcha-keys')).body).toEqual({ keys_set: { capsolver: true } });
    await call('POST', '/api/settings/captcha-solver-mode', { use_built_in: false });
    expect((await call('GET', '/api/settings/captcha-solver-mode')).body).toEqual({ use_built_in: false });
    expect((await call('POST', '/api/resume-tailoring/enabled', { enabled: true })).body).toEqual({ enabled: true });
    expect((await call('GET', '/api/resume-tailoring/enabled')).body).toEqual({ enabled: true });
  });
});
