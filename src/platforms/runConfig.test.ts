import { describe, expect, it } from 'vitest';
import {
  capBar,
  checkCap,
  checkJobsPerRun,
  confirmedTitles,
  DEFAULT_RUN_CONFIG,
  filtersSavedText,
  proxyRoutingBody,
  readJobsPerRun,
  readPace,
  readProxy,
  readRunConfig,
} from './runConfig';

describe('reading a run configuration', () => {
  it.each([
    ['nothing at all', null, DEFAULT_RUN_CONFIG],
    [
      'levels kept in their fixed order, unknown ones dropped',
      { config: { experienceLevels: ['senior', 'entry', 'lead'] } },
      { ...DEFAULT_RUN_CONFIG, experienceLevels: ['entry', 'senior'] },
    ],
    [
      'non-text values as text, nulls as defaults, the answer itself without `config`',
      { maxDistance: 25, minSalary: null, jobType: 'contract', enabled: 'yes' },
      { ...DEFAULT_RUN_CONFIG, maxDistance: '25', jobType: 'contract' },
    ],
    [
      'titles resolved from the text when the backend gives none',
      { config: { jobTitles: ' SRE , ,Platform Engineer' } },
      { ...DEFAULT_RUN_CONFIG, jobTitles: ' SRE , ,Platform Engineer', resolvedJobTitles: ['SRE', 'Platform Engineer'] },
    ],
    [
      'blank titles with resolved ones are inherited',
      { config: { jobTitles: '  ', resolvedJobTitles: ['Engineer', '', null, 7] } },
      { ...DEFAULT_RUN_CONFIG, jobTitles: '  ', resolvedJobTitles: ['Engineer', '7'], jobTitlesInherited: true },
    ],
    [
      "the backend's own inheritance flag wins",
      { config: { jobTitles: '', resolvedJobTitles: ['Engineer'], jobTitlesInherited: false, enabled: false } },
      { ...DEFAULT_RUN_CONFIG, resolvedJobTitles: ['Engineer'], enabled: false },
    ],
  ])('%s', (_label, answer, expected) => {
    expect(readRunConfig(answer)).toEqual(expected);
  });
});

describe('saving filters', () => {
  it.each([
    [{ success: true, job_titles: ['A', 'B'] }, ['A', 'B']],
    [{ success: true }, []],
  ])('a confirmed save gives the active titles: %j', (answer, titles) => {
    expect(confirmedTitles(answer)).toEqual(titles);
  });

  it.each([
    [{ success: false, message: 'Titles too long' }, 'Titles too long'],
    [{ job_titles: ['A'] }, 'Save was not confirmed by the server'],
    [null, 'Save was not confirmed by the server'],
  ])('an unconfirmed save fails: %j', (answer, message) => {
    expect(() => confirmedTitles(answer)).toThrow(message);
  });

  it.each([
    [0, 'Filters saved'],
    [1, 'Filters saved — 1 job title active'],
    [3, 'Filters saved — 3 job titles active'],
  ])('%i titles: %s', (n, text) => {
    expect(filtersSavedText(n)).toBe(text);
  });
});

describe('number fields', () => {
  it.each([
    ['', { ok: false, message: 'Enter how many jobs to pull per run (1–500).' }],
    ['  ', { ok: false, message: 'Enter how many jobs to pull per run (1–500).' }],
    ['501', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['0', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['2.5', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['1e2', { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' }],
    ['500', { ok: true, value: 500 }],
    [' 12 ', { ok: true, value: 12 }],
  ])('jobs per run %j', (text, expected) => {
    expect(checkJobsPerRun(text)).toEqual(expected);
  });

  it.each([
    ['', { ok: true, value: null }],
    ['12.5', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['0', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['-3', { ok: false, message: 'Cap must be a whole number between 1 and 500.' }],
    ['40', { ok: true, value: 40 }],
  ])('cap %j', (text, expected) => {
    expect(checkCap(text)).toEqual(expected);
  });

  it.each([
    [3, 12, { percent: 25, warm: false }],
    [9, 12, { percent: 75, warm: true }],
    [30, 12, { percent: 100, warm: true }],
    [1, 0, { percent: 100, warm: true }],
    [0, null, { percent: 0, warm: false }],
  ])('cap bar for %i of %s', (applied, effective, expected) => {
    expect(capBar(applied, effective)).toEqual(expected);
  });
});

describe('side-card settings', () => {
  it.each([
    [{ settings: { dice: 'fast' } }, 'fast'],
    [{ dice: 'medium' }, 'medium'],
    [{ settings: { dice: 'normal' } }, 'slow'],
    [null, 'slow'],
  ])('pace from %j', (answer, pace) => {
    expect(readPace(answer, 'dice')).toBe(pace);
  });

  it('jobs per run keeps whole numbers only', () => {
    expect(readJobsPerRun({ settings: { num_jobs_to_apply: { dice: 5, indeed: '7', linkedin: 2.5 } } })).toEqual({ dice: 5 });
  });

  it('routing a board keeps every other setting and board, and never sends the password', () => {
    const proxy = readProxy({
      proxy: { enabled: true, host: 'h', port: 8080, username: 'u', disabled_platforms: ['indeed', 'linkedin'], password_set: true },
    });
    expect(proxy.country).toBe('US');
    expect(proxyRoutingBody(proxy, 'linkedin', true)).toEqual({
      host: 'h', port: '8080', username: 'u', password: '', country: 'US', enabled: true, disabled_platforms: ['indeed'],
    });
    expect(proxyRoutingBody(proxy, 'dice', false).disabled_platforms).toEqual(['indeed', 'linkedin', 'dice']);
    expect(readProxy({ proxy_settings: { enabled: true } }).enabled).toBe(true);
  });
});
