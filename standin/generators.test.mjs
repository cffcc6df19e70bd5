// @vitest-environment node
// The generators', rule store's and inbox's calls against the stand-in, in process.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startStandin } from './src/server.mjs';
import { caller } from './testing.mjs';

let s;
const { call } = caller(() => s, 'k');

beforeAll(async () => {
  s = await startStandin({ port: 0, apiKey: 'k' });
});
afterAll(() => s.close());
beforeEach(() => {
  s.state.generators.generationDelayMs = 0;
});

describe('cover letters', () => {
  it('keeps a generated letter in history until it is deleted', async () => {
    const gen = await call('POST', '/api/cover-letter/generate', { company_name: 'Globex', job_title: 'SRE', job_description: 'Run things.' });
    expect(gen.body).toMatchObject({ success: true, history_saved: true });
    expect(gen.body.cover_letter).toContain('Globex');
    const list = await call('GET', '/api/cover-letter/history?limit=50');
    expect(list.body.history[0]).toMatchObject({ id: gen.body.history_id, company_name: 'Globex', job_title: 'SRE' });
    expect(list.body.history[0].word_count).toBeGreaterThan(20);
    expect((await call('DELETE', `/api/cover-letter/history/${gen.body.history_id}`)).status).toBe(200);
    expect((await call('GET', `/api/cover-letter/history/${gen.body.history_id}`)).status).toBe(404);
  });

  it.each([
    [{ company_name: 'A', job_title: 'B' }],
    [{ company_name: ' ', job_title: 'B', job_description: 'C' }],
    [undefined],
  ])('answers 422, never 5xx, to %j', async (body) => {
    expect((await call('POST', '/api/cover-letter/generate', body)).status).toBe(422);
  });

  it('answers after the generation delay the state sets', async () => {
    s.state.generators.generationDelayMs = 300;
    const started = Date.now();
    await call('POST', '/api/email-responder/analyze', { email_content: 'Can we talk today?' });
    expect(Date.now() - started).toBeGreaterThanOrEqual(280);
  });
});

describe('e-mail replies', () => {
  it('analyses an e-mail, keeps each reply and counts it', async () => {
    const before = (await call('GET', '/api/email-responder/stats')).body.stats;
    const analysis = await call('POST', '/api/email-responder/analyze', { email_content: 'Hi! Can you do an interview call tomorrow? Thanks, Priya' });
    expect(analysis.body.analysis).toEqual({
      email_type: 'interview_request',
      urgency: 'high',
      sentiment: 'positive',
      questions: ['Can you do an interview call tomorrow?'],
    });
    const reply = await call('POST', '/api/email-responder/generate', { email_text: 'Hello\nThanks, Priya', tone: 'professional' });
    expect(reply.body.ai_generated_response).toMatch(/^Hi Priya,/);
    const after = (await call('GET', '/api/email-responder/stats')).body.stats;
    expect(after.total_responded).toBe(before.total_responded + 1);
    expect(after.received_today).toBe(before.received_today + 1);
    const history = (await call('GET', '/api/email-responder/history?limit=50&responded_only=false')).body.history;
    expect(history[0]).toMatchObject({ original_email: 'Hello\nThanks, Priya', tone: 'professional', was_sent: false });
  });
});

describe('tone and writing samples', () => {
  it('keeps the tone and refuses an unknown one', async () => {
    expect((await call('PUT', '/api/user-profile/cover-letter-tone', { tone: 'warm' })).body).toEqual({ tone: 'warm' });
    expect((await call('PUT', '/api/user-profile/cover-letter-tone', { tone: 'pirate' })).status).toBe(422);
    expect((await call('GET', '/api/user-profile/cover-letter-tone')).body).toEqual({ tone: 'warm' });
  });

  it('saves the samples as texts and reads them back as objects', async () => {
    expect((await call('POST', '/api/settings/ai-voice', { samples: ['one', 'two'] })).body).toEqual({ samples: ['one', 'two'] });
    expect((await call('GET', '/api/settings/ai-voice')).body).toEqual({ samples: [{ text: 'one' }, { text: 'two' }] });
    expect((await call('POST', '/api/settings/ai-voice', { samples: [{ text: 'x' }] })).status).toBe(422);
  });
});

describe('the rule store', () => {
  const rule = (id, priority, applies_to) => ({ id, rule_name: `r${id}`, rule_content: 'c', priority, applies_to, is_active: true });
  const listedRules = async () => (await call('GET', '/api/response-rules')).body.rules;

  beforeEach(() => {
    s.state.responseRules = {
      rules: [rule(1, 0, 'job_filter'), rule(2, 1, 'recruiters'), rule(3, 3, 'interviews'), rule(4, 1, 'job_filter'), rule(5, 5, 'all')],
      nextId: 6,
    };
  });

  it('reorders the reply rules among their own places, leaving the never-apply rules as they were', async () => {
    const before = await listedRules();
    expect((await call('PUT', '/api/response-rules/reorder', { rule_ids: [5, 3, 2] })).status).toBe(200);
    const after = await listedRules();
    const filters = (rules) => rules.filter((r) => r.applies_to === 'job_filter').map((r) => [r.id, r.priority, rules.indexOf(r)]);
    expect(filters(after)).toEqual(filters(before));
    const replies = after.filter((r) => r.applies_to !== 'job_filter');
    expect(replies.map((r) => [r.id, r.priority])).toEqual([[5, 1], [3, 3], [2, 5]]);
  });

  it.each([
    [{ rule_ids: [2, 2] }, 422],
    [{ rule_ids: ['2'] }, 422],
    [{ rule_ids: [999] }, 404],
  ])('refuses the reorder %j', async (body, status) => {
    const before = await listedRules();
    expect((await call('PUT', '/api/response-rules/reorder', body)).status).toBe(status);
    expect(await listedRules()).toEqual(before);
  });

  it('adds, changes and removes a rule', async () => {
    const made = (await call('POST', '/api/response-rules', { rule_name: 'Sign off', rule_content: 'Use "Best".', applies_to: 'all', priority: 2 })).body;
    expect(made.rule).toMatchObject({ priority: 2, is_active: true });
    await call('PUT', `/api/response-rules/${made.rule.id}`, { is_active: false, priority: 4 });
    expect((await listedRules()).find((r) => r.id === made.rule.id)).toMatchObject({ is_active: false, priority: 4, rule_name: 'Sign off' });
    await call('DELETE', `/api/response-rules/${made.rule.id}`);
    expect((await listedRules()).map((r) => r.id)).not.toContain(made.rule.id);
  });
});

describe('the inbox', () => {
  it('leaves a stored password alone when none is sent, and tests with it', async () => {
    await call('PUT', '/api/settings/inbox', { enabled: true, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Jobs', password: 'app-pass' });
    await call('PUT', '/api/settings/inbox', { enabled: true, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Hunt' });
    expect((await call('GET', '/api/settings/inbox')).body).toEqual({ enabled: true, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Hunt', password_set: true });
    expect((await call('POST', '/api/settings/inbox/test', { email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Hunt' })).body.success).toBe(true);
    const check = (await call('POST', '/api/settings/inbox/check', {})).body;
    expect(check.success).toBe(true);
    expect((await call('GET', '/api/settings/inbox/status')).body.last_check).not.toBeNull();
  });

  it('waits for a Gmail sign-in, connects, and disconnects', async () => {
    s.state.inbox.gmailSignInMs = 60_000;
    const start = (await call('POST', '/api/settings/inbox/google/start', {})).body;
    expect(start.url).toMatch(/^https:\/\/accounts\.google\.com\//);
    expect((await call('GET', '/api/settings/inbox/google')).body).toMatchObject({ connected: false, sign_in: 'waiting' });
    s.state.inbox.gmailSignInMs = 0;
    expect((await call('GET', '/api/settings/inbox/google')).body).toMatchObject({ connected: true, sign_in: '' });
    await call('POST', '/api/settings/inbox/google/disconnect', {});
    expect((await call('GET', '/api/settings/inbox/google')).body).toEqual({ connected: false, email: '', sign_in: '', error: '' });
  });
});
