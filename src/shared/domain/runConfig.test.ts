import { describe, expect, it } from 'vitest';
import { confirmedTitles, DEFAULT_RUN_CONFIG, filtersSavedText, readRunConfig } from './runConfig';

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
    [2, 'Dice filters saved — 2 job titles active', 'Dice'],
    [0, 'Dice filters saved', 'Dice'],
  ])('%i titles: %s', (n, text, name?: string) => {
    expect(filtersSavedText(n, name)).toBe(text);
  });
});

