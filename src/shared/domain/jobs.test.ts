import { describe, expect, it } from 'vitest';
import { parseApplications, parseJobStats, toApplicationRecord, updateApplication } from './jobs';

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

describe('a job update of the jobs-status stream', () => {
  const held = { id: 7, job_title: 'Engineer', application_status: 'in_progress', applied_date: 'a', date_added: 'd', error_message: 'old' };

  // Each update leaves the held record as the list would read the job once the backend holds the change.
  it.each([
    ['a new status and error', { application_status: 'failed', error_message: 'CAPTCHA' }, { ...held, application_status: 'failed', error_message: 'CAPTCHA' }],
    ['the status from `status` when `application_status` is missing', { status: 'completed' }, { ...held, application_status: 'completed' }],
    ['an empty applied date falls back to the date added', { applied_date: '', date_added: 'e' }, { ...held, applied_date: '', date_added: 'e' }],
    ['a cleared applied date falls back to the date added held', { applied_date: null }, { ...held, applied_date: null }],
    ['a date as a number reads as its digits', { date_added: 1765000000 }, { ...held, date_added: 1765000000 }],
    ['an error that is no text is no error', { error_message: { code: 5 } }, { ...held, error_message: { code: 5 } }],
    ['fields the update leaves out are kept', { date_added: 'e' }, { ...held, date_added: 'e' }],
    ['fields other than the status, error and dates are not read', { job_title: 'Manager', outcome: 'offer' }, held],
  ])('%s', (_label, update, listed) => {
    expect(updateApplication(toApplicationRecord(held)!, update)).toEqual(toApplicationRecord(listed));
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
