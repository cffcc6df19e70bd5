// @vitest-environment node
// The background and rule-store routes of the stand-in, run in-process.
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { startStandin } from './src/server.mjs';
import { listed, reorder } from './src/routes/responseRules.mjs';
import { caller } from './testing.mjs';

const KEY = 'test-key';
let s;
const { request, call, get, post, upload } = caller(() => s, KEY);
const uploadFile = (path, file, name, fields) => upload(path, file.data, { name, type: file.type, fields });

beforeEach(async () => {
  await s?.close();
  s = await startStandin({ port: 0, apiKey: KEY });
});
afterAll(() => s?.close());

describe('uploads', () => {
  const pdf = { data: Buffer.from('%PDF-1.4 demo'), type: 'application/pdf' };

  it('keeps an uploaded résumé with its name and size and names it after the file', async () => {
    expect((await uploadFile('/api/resumes', pdf, 'Design Short.pdf')).status).toBe(200);
    expect((await uploadFile('/api/resumes', pdf, 'x.PDF', { name: 'Engineering' })).status).toBe(200);
    const { resumes } = (await get('/api/resumes')).body;
    expect(resumes.slice(1).map((r) => [r.name, r.file_size, r.pdf_path.split('/').pop(), r.is_default])).toEqual([
      ['Design Short', pdf.data.length, '2-Design Short.pdf', false],
      ['Engineering', pdf.data.length, '3-x.PDF', false],
    ]);
    expect((await get('/api/resumes/2/download')).data.equals(pdf.data)).toBe(true);
  });

  it.each([
    ['/api/resumes', 'resume.pdf'],
    ['/api/user-profile/cover-letter/upload', 'letter.pdf'],
    ['/api/user-profile/resume/auto-populate/parse', 'cv.docx'],
  ])('%s answers a file over 10 MB with 413 and a detail', async (path, name) => {
    const big = { data: Buffer.alloc(10 * 1024 * 1024 + 1, 32), type: 'application/pdf' };
    const res = await uploadFile(path, big, name);
    expect(res.status).toBe(413);
    expect(res.body.detail).toMatch(/10 MB/);
  });

  it('answers a body over the server limit with 413 rather than dropping the connection', async () => {
    const res = await request('/api/resumes', {
      method: 'POST',
      headers: { 'Content-Type': 'multipart/form-data; boundary=x' },
      body: Buffer.alloc(12 * 1024 * 1024, 32),
    });
    expect(res.status).toBe(413);
    expect((await res.json()).detail).toMatch(/larger than/);
  });

  it('refuses a résumé that is not a PDF', async () => {
    const res = await uploadFile('/api/resumes', { data: Buffer.from('hi'), type: 'text/plain' }, 'notes.txt');
    expect(res.status).toBe(422);
  });
});

describe('profile and completeness', () => {
  it('reads a save back and derives the report from what is stored', async () => {
    let report = (await get('/api/user-profile/completeness')).body.report;
    expect(report.blocking).toEqual([]);
    await post('/api/application-preferences/sensitive', { drug_test_consent: null });
    report = (await get('/api/user-profile/completeness')).body.report;
    expect(report.blocking).toEqual(['sensitive']);
    await post('/api/user-profile', { first_name: 'Mary Ann', last_name: 'Lee', email: '' });
    await post('/api/application-preferences/sensitive', {
      work_authorized: true, requires_sponsorship: false, age_18_plus: true,
      criminal_history: false, background_check_consent: true, drug_test_consent: true,
    });
    const { profile } = (await get('/api/user-profile')).body;
    expect([profile.first_name, profile.last_name, profile.email]).toEqual(['Mary Ann', 'Lee', '']);
    report = (await get('/api/user-profile/completeness')).body.report;
    expect(report.blocking).toEqual(['personal']);
    expect(report.blocking_labels).toEqual(['Personal info']);
    expect(report.sections.sensitive.status).toBe('complete');
  });

  it('refuses an answer that is no truth value', async () => {
    const res = await post('/api/application-preferences/sensitive', { work_authorized: 'yes' });
    expect(res.status).toBe(422);
  });
});

describe('a write to a record removed elsewhere', () => {
  // Each record a form writes: its list, the list's member, the record's address and an update.
  const RECORDS = [
    ['/api/user-profile/work-experience', 'experiences', '/api/user-profile/work-experience', { company: 'Acme', position: 'Dev' }],
    ['/api/user-profile/education', 'education', '/api/user-profile/education', { institution: 'MIT' }],
    ['/api/user-profile/certifications', 'certifications', '/api/user-profile/certifications', { name: 'AWS' }],
    ['/api/user-profile/projects', 'projects', '/api/user-profile/projects', { name: 'Ledger' }],
    ['/api/user-skills', 'skills', '/api/user-skills', { years_experience: 3 }],
    ['/api/qa-library?include_inactive=true&limit=500', 'qa_pairs', '/api/qa-library', { question: 'Why?', answer: 'Because.' }],
    ['/api/response-rules', 'rules', '/api/response-rules', { rule_name: 'Skip interns' }],
    ['/api/ai-cache', 'cache', '/api/ai-cache', { answer: 'Eight years.' }],
  ];

  it.each(RECORDS)('%s: answers 404 and creates nothing', async (list, member, at, update) => {
    const before = (await get(list)).body[member];
    const id = before[0].id;
    expect((await call('DELETE', `${at}/${id}`)).status).toBe(200);
    const res = await call('PUT', `${at}/${id}`, update);
    expect([res.status, typeof res.body.detail]).toEqual([404, 'string']);
    const after = (await get(list)).body[member];
    expect([after.length, after.some((r) => String(r.id) === String(id))]).toEqual([before.length - 1, false]);
  });
});

describe('auto-populate', () => {
  it('reads a plan from the file name and applies the chosen items', async () => {
    const file = { data: Buffer.from('PK docx'), type: 'application/octet-stream' };
    const { plan } = (await uploadFile('/api/user-profile/resume/auto-populate/parse', file, 'dana-reyes-data-analyst.docx')).body;
    const byField = Object.fromEntries(plan.profile_diffs.map((d) => [d.field, [d.action, d.new_value]]));
    expect(byField.first_name).toEqual(['update', 'Dana']);
    expect(byField.current_job_title).toEqual(['update', 'Data Analyst']);
    expect(plan.skills.find((x) => x.extracted.skill_name === 'Python').action).toBe('skip_duplicate');

    plan.profile_diffs = plan.profile_diffs.map((d) => ({ ...d, selected: d.field === 'first_name' }));
    const result = (await post('/api/user-profile/resume/auto-populate/apply', { plan_id: plan.plan_id, plan })).body;
    expect(result).toMatchObject({ profile_fields_filled: 1, skills_added: 2, work_added: 1, skipped: 1, qa_seeded: 4 });
    const { profile } = (await get('/api/user-profile')).body;
    expect([profile.first_name, profile.current_job_title]).toEqual(['Dana', 'Senior Software Engineer']);
    const again = await post('/api/user-profile/resume/auto-populate/apply', { plan_id: plan.plan_id, plan });
    expect(again.status).toBe(404);
  });

  it('answers 400 to a preview without a saved résumé', async () => {
    await call('DELETE', '/api/resumes/1');
    const res = await request('/api/user-profile/resume/auto-populate/preview', { method: 'POST' });
    expect(res.status).toBe(400);
  });
});

describe('rule store', () => {
  const ids = (rules) => listed(rules).map((r) => `${r.id}:${r.priority}`);
  const store = (...priorities) => priorities.map((priority, i) => ({ id: i + 1, priority }));

  it.each([
    ['a full reorder renumbers by place', store(0, 1, 2, 3), [3, 1, 2, 4], ['3:0', '1:1', '2:2', '4:3']],
    ['a partial reorder keeps the others in place', store(0, 1, 5, 2), [4, 1, 2], ['4:0', '1:1', '2:2', '3:5']],
    ['listed rules swap their priorities', store(7, 3), [1, 2], ['1:3', '2:7']],
    ['equal priorities keep the new order', store(5, 5, 5), [3, 1], ['3:5', '2:5', '1:5']],
  ])('%s', (_name, rules, order, expected) => {
    reorder(rules, order);
    expect(ids(rules)).toEqual(expected);
  });

  it.each([
    [[1, 1], 422],
    [[1, 99], 404],
    [['1'], 422],
    [null, 422],
  ])('refuses the order %j with %i', (order, status) => {
    expect(() => reorder(store(0, 1), order)).toThrow(expect.objectContaining({ status }));
  });

  it('lists a created rule at the end and reorders the filters alone through the call', async () => {
    const created = (await post('/api/response-rules', { rule_name: 'New', applies_to: 'job_filter' })).body;
    expect(created.rule.id).toBe(5);
    expect((await call('PUT', '/api/response-rules/reorder', { rule_ids: [5, 4, 2, 1] })).status).toBe(200);
    const { rules } = (await get('/api/response-rules')).body;
    expect(rules.map((r) => r.id)).toEqual([5, 4, 2, 3, 1]);
  });
});

