import { describe, expect, it } from 'vitest';
import { parseApplications, parseJobStats, toApplicationRecord } from './jobs';

describe('application records', () => {
  it('maps every field of a full entry', () => {
    expect(
      toApplicationRecord({
        id: 42,
        job_title: 'Platform Engineer',
        company: 'Acme',
        location: 'Remote',
        platform: 'linkedin',
        url: 'https://example.com/job/42',
        application_status: 'completed',
        applied_date: '2026-05-09 14:03:22',
        date_added: '2026-05-08 09:00:00',
        error_message: null,
        outcome: 'interviewed',
      }),
    ).toEqual({
      id: '42',
      title: 'Platform Engineer',
      company: 'Acme',
      location: 'Remote',
      platform: 'linkedin',
      url: 'https://example.com/job/42',
      status: 'completed',
      appliedDate: '2026-05-09 14:03:22',
      lastUpdated: '2026-05-08 09:00:00',
      errorMessage: null,
      outcome: 'interviewed',
    });
  });

  it.each([
    ['a missing applied date takes the date added', { id: 1, date_added: '2026-05-01' }, { appliedDate: '2026-05-01', lastUpdated: '2026-05-01' }],
    ['no dates at all stay empty', { id: 1 }, { appliedDate: '', lastUpdated: '' }],
    ['an unknown outcome counts as none', { id: 1, outcome: 'ghosted' }, { outcome: null }],
    ['an empty error is no error', { id: 1, error_message: '' }, { errorMessage: null }],
    ['missing texts are empty', { id: 'x-1' }, { id: 'x-1', title: '', company: '', status: '' }],
  ])('%s', (_label, raw, expected) => {
    expect(toApplicationRecord(raw)).toMatchObject(expected);
  });

  it('drops entries without an identifier and reads a missing array as empty', () => {
    expect(parseApplications({ jobs: [{ id: 1 }, { job_title: 'no id' }, null, { id: '' }, { id: 0 }] }).map((r) => r.id)).toEqual(['1', '0']);
    expect(parseApplications({})).toEqual([]);
    expect(parseApplications(null)).toEqual([]);
  });
});

describe('job statistics', () => {
  it('reads the analytics answer, missing numbers as 0', () => {
    expect(parseJobStats({ analytics: { total: 128, applied: 97, pending: 12, failed: 19 } })).toEqual({
      total: 128,
      completed: 97,
      inProgress: 12,
      failed: 19,
    });
    expect(parseJobStats({ analytics: { total: '5' } })).toEqual({ total: 0, completed: 0, inProgress: 0, failed: 0 });
  });
});
