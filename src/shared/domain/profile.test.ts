import { describe, expect, it } from 'vitest';
import {
  blockingEntries,
  buildProfileSaveBody,
  parseBackgroundTab,
  readCompleteness,
  readProfileFields,
  resaveProfileBody,
  sectionTab,
  splitFullName,
  yearsForSave,
  type ProfileRecord,
} from './profile';

describe('reading the profile record', () => {
  it.each<[string, ProfileRecord | undefined, Partial<ReturnType<typeof readProfileFields>>]>([
    ['missing record', undefined, { fullName: '', location: '', openToRemote: true, nearbyCities: [], languages: [] }],
    ['name parts joined, empty dropped', { first_name: 'Mary Ann', last_name: 'Lee' }, { fullName: 'Mary Ann Lee' }],
    ['first name alone', { first_name: 'Cher', last_name: '' }, { fullName: 'Cher' }],
    ['location from city and state', { city: 'Durham', state: 'NC' }, { location: 'Durham, NC', city: 'Durham', state: 'NC' }],
    ['state alone', { state: 'NC' }, { location: 'NC' }],
    ['nearby cities as JSON text', { nearby_cities: '["Raleigh","Cary"]' }, { nearbyCities: ['Raleigh', 'Cary'] }],
    ['nearby cities as a list', { nearby_cities: ['Raleigh'] }, { nearbyCities: ['Raleigh'] }],
    ['nearby cities not JSON', { nearby_cities: 'Raleigh, Cary' }, { nearbyCities: [] }],
    ['nearby cities JSON object', { nearby_cities: '{"a":1}' }, { nearbyCities: [] }],
    ['languages split at commas', { languages_spoken: ' Spanish, ,French ' }, { languages: ['Spanish', 'French'] }],
    ['languages as a list', { languages_spoken: ['German'] }, { languages: ['German'] }],
    ['years as a number', { years_of_experience: 7 }, { yearsOfExperience: '7' }],
    ['open to remote stored false', { open_to_remote: false }, { openToRemote: false }],
    ['no prior experience', { no_prior_experience: true }, { noPriorExperience: true }],
  ])('%s', (_name, record, expected) => {
    expect(readProfileFields(record)).toMatchObject(expected);
  });
});

describe('the name split', () => {
  const stored = { first_name: 'Mary Ann', last_name: 'Lee' };
  it.each<[string, string, typeof stored | null, [string, string]]>([
    ['one word', 'Cher', null, ['Cher', '']],
    ['three words, two blanks', '  Ada  Byron   King ', null, ['Ada', 'Byron King']],
    ['empty', '   ', null, ['', '']],
    ['unchanged name keeps the stored split', 'Mary Ann Lee', stored, ['Mary Ann', 'Lee']],
    ['edited name is split at its first word', 'Mary Ann Lee-Smith', stored, ['Mary', 'Ann Lee-Smith']],
  ])('%s', (_name, full, prior, [first, last]) => {
    expect(splitFullName(full, prior)).toEqual({ first_name: first, last_name: last });
  });

  it('re-saving the record with one change keeps the stored name', () => {
    const body = resaveProfileBody({ ...stored, email: 'm@x.org', years_of_experience: 4 }, { noPriorExperience: true });
    expect(body).toMatchObject({
      first_name: 'Mary Ann',
      last_name: 'Lee',
      email: 'm@x.org',
      years_of_experience: 4,
      no_prior_experience: true,
    });
  });
});

describe('the save body', () => {
  it.each<[string, string, number | null]>([
    ['decimal truncated', '7.9', 7],
    ['negative truncated towards zero', '-2.5', -2],
    ['empty', '', null],
    ['blank', '  ', null],
    ['not a number', 'seven', null],
  ])('years %s', (_name, typed, sent) => {
    expect(yearsForSave(typed)).toBe(sent);
  });

  it('leaves out members whose source is absent and encodes the lists', () => {
    expect(buildProfileSaveBody({ nearbyCities: ['Cary'], languages: ['Spanish', 'French'] })).toEqual({
      nearby_cities: '["Cary"]',
      languages_spoken: 'Spanish, French',
    });
  });
});

describe('completeness', () => {
  it.each<[string, unknown]>([
    ['no success', { report: { percent: 50 } }],
    ['success false', { success: false, report: {} }],
    ['no report', { success: true }],
    ['not an object', 'oops'],
  ])('%s reads as no report', (_name, answer) => {
    expect(readCompleteness(answer)).toBeNull();
  });

  it('reads the report with defaults', () => {
    expect(readCompleteness({ success: true, report: { sections: { resume: { label: 'Résumé', status: 'complete' } } } })).toEqual({
      ready: false,
      blocking: [],
      blockingLabels: [],
      warnings: [],
      sections: { resume: { label: 'Résumé', status: 'complete', blocking: false } },
      percent: 0,
    });
  });

  it('labels blocking entries by section, then position, then key', () => {
    const report = readCompleteness({
      success: true,
      report: {
        blocking: ['work_history', 'sensitive', 'mystery'],
        blocking_labels: ['Jobs', 'Questions'],
        sections: { work_history: { label: 'Work history' } },
      },
    });
    expect(blockingEntries(report)).toEqual([
      { key: 'work_history', label: 'Work history', tab: 'experience' },
      { key: 'sensitive', label: 'Questions', tab: 'preferences' },
      { key: 'mystery', label: 'mystery', tab: 'profile' },
    ]);
  });

  it.each([
    ['personal', 'profile'],
    ['profession', 'profile'],
    ['professional_summary', 'profile'],
    ['resume', 'resume'],
    ['work_history', 'experience'],
    ['education', 'education'],
    ['sensitive', 'preferences'],
    ['preferences_reviewed', 'preferences'],
    ['skills', 'profile'],
    ['toString', 'profile'],
  ])('section %s leads to %s', (section, tab) => {
    expect(sectionTab(section)).toBe(tab);
  });

  it.each([
    [null, 'profile'],
    ['', 'profile'],
    ['answers', 'answers'],
    ['Skills', 'profile'],
    ['certifications', 'certifications'],
  ])('?tab=%s selects %s', (value, tab) => {
    expect(parseBackgroundTab(value)).toBe(tab);
  });
});
