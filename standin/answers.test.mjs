// @vitest-environment node
// The stand-in's answers calls: state that changes as the calls change it.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startStandin } from './src/server.mjs';
import { createAnswersState } from './src/data/answers.mjs';
import { caller } from './testing.mjs';

const KEY = 'test-key';
let standin;
const { call } = caller(() => standin, KEY);

beforeAll(async () => {
  standin = await startStandin({ port: 0, apiKey: KEY, testControl: true });
});
afterAll(() => standin.close());
beforeEach(() => {
  standin.state.answers = createAnswersState();
  standin.state.background = { profile: { current_job_title: 'Senior Software Engineer' } };
});

describe('saved answers library', () => {
  it('keeps the usage count the update names usageCount, and refuses a count that is no whole number', async () => {
    const body = { question: 'Q?', answer: 'A.', category: 'other', tags: ['x'], active: false };
    expect((await call('PUT', '/api/qa-library/1', { ...body, usageCount: 0 })).status).toBe(200);
    const [entry] = (await call('GET', '/api/qa-library?include_inactive=true&limit=500')).body.qa_pairs;
    expect(entry).toMatchObject({ id: 1, usage_count: 0, is_active: false, tags: ['x'] });
    expect((await call('PUT', '/api/qa-library/1', { ...body, usageCount: -1 })).status).toBe(422);
    expect((await call('GET', '/api/qa-library?limit=500')).body.qa_pairs.some((e) => e.id === 1)).toBe(false);
  });

  it('seeds the starter set of the stored profession once, and refuses without a profession', async () => {
    const first = await call('POST', '/api/qa-library/seed-profession', { force: false });
    expect(first.body).toMatchObject({ success: true, seeded_count: 4 });
    expect((await call('POST', '/api/qa-library/seed-profession', { force: false })).body.success).toBe(false);

    standin.state.background.profile.current_job_title = 'Registered Nurse';
    expect((await call('POST', '/api/qa-library/seed-profession', { force: false })).body.seeded_count).toBe(3);

    standin.state.background.profile.current_job_title = '  ';
    const refused = await call('POST', '/api/qa-library/seed-profession', { force: false });
    expect(refused.status).toBe(422);
    expect(refused.body.detail.error).toBe('profession_required');
  });

  it('removes the covered entries and says how many', async () => {
    expect((await call('POST', '/api/qa-library/remove-preference-covered')).body.removed).toBe(2);
    expect((await call('POST', '/api/qa-library/remove-preference-covered')).body.removed).toBe(0);
  });
});

describe('AI answer cache', () => {
  it('searches with the decoded text, "&" included', async () => {
    const found = await call('GET', `/api/ai-cache?${new URLSearchParams({ search: 'salary & b' })}`);
    expect(found.body.cache.map((e) => e.id)).toEqual([5]);
  });

  it('an edit marks the answer as the user\'s; clearing empties the cache and its figures', async () => {
    await call('PUT', '/api/ai-cache/3', { answer: 'Mine.' });
    expect((await call('GET', '/api/ai-cache')).body.cache.find((e) => e.id === 3)).toMatchObject({ answer: 'Mine.', source: 'manual' });
    expect((await call('PUT', '/api/ai-cache/3', { answer: '   ' })).status).toBe(422);
    await call('DELETE', '/api/ai-cache');
    expect((await call('GET', '/api/ai-cache/stats')).body.stats.total_cached_questions).toBe(0);
  });
});

describe('answer check', () => {
  it('runs over several reads, reports progress, ends with its flags, and resolutions change the cache', async () => {
    expect((await call('POST', '/api/answer-review/run', {})).body.started).toBe(true);
    expect((await call('POST', '/api/answer-review/run', {})).body.started).toBe(false);
    const reads = [];
    for (let i = 0; i < 10; i++) {
      const { body } = await call('GET', '/api/answer-review');
      reads.push(body.status);
      if (!body.status.running) break;
    }
    expect(reads.map((s) => s.reviewed)).toEqual([0, 3, 6, 9, 12]);
    expect(reads.at(-1)).toMatchObject({ running: false, total: 12 });
    const done = (await call('GET', '/api/answer-review')).body;
    expect(done.items.map((i) => i.question)).toContain('How many years of TypeScript experience do you have?');
    expect(done.counts).toMatchObject({ pending: 0, reviewed: 12 });

    const byQuestion = (q) => done.items.find((i) => i.question.startsWith(q)).id;
    await call('POST', `/api/answer-review/${byQuestion('How many years')}/resolve`, { action: 'accept_suggestion' });
    await call('POST', `/api/answer-review/${byQuestion('Do you hold')}/resolve`, { action: 'forget' });
    const cache = (await call('GET', '/api/ai-cache')).body.cache;
    expect(cache.find((e) => e.id === 4)).toMatchObject({ answer: '8', source: 'manual' });
    expect(cache.some((e) => e.id === 11)).toBe(false);
    const again = await call('POST', `/api/answer-review/${byQuestion('How many years')}/resolve`, { action: 'keep' });
    expect(again.status).toBe(404);
  });
});

describe('hand-written pairs', () => {
  it('addresses a pair without its own id as "<session id>-<index>"', async () => {
    const update = await call('PUT', '/api/manual-qa/qa/s-2-0', { question: 'Five years?', answer: 'Leading.', category: '', difficulty: 'hard' });
    expect(update.status).toBe(200);
    const sessions = (await call('GET', '/api/manual-qa/sessions')).body.sessions;
    expect(sessions[1].qa_pairs[0]).toMatchObject({ question: 'Five years?', difficulty: 'hard' });
    expect((await call('DELETE', '/api/manual-qa/qa/s-2-0')).status).toBe(200);
    expect((await call('DELETE', '/api/manual-qa/qa/s-2-0')).status).toBe(404);
  });

  it('creates a session holding the new pair', async () => {
    const created = await call('POST', '/api/manual-qa/sessions', {
      session_name: 'Q',
      raw_input: '',
      qa_pairs: [{ question: 'Q', answer: 'A', category: 'General', difficulty: 'medium' }],
    });
    expect(created.body.session.qa_pairs[0].id).toMatch(/^p-/);
  });
});

describe('seeded sizes', () => {
  it('fills the library and the cache through the test control', async () => {
    await call('POST', '/__control/seed', { 'qa-library': 500, 'ai-cache': 5000 });
    const library = (await call('GET', '/api/qa-library?include_inactive=true&limit=500')).body.qa_pairs;
    expect(new Set(library.map((e) => e.id)).size).toBe(500);
    expect((await call('GET', '/api/ai-cache/stats')).body.stats.total_cached_questions).toBe(5000);
    expect((await call('GET', '/api/ai-cache?search=question%204999%3A')).body.cache).toHaveLength(1);
  });
});
