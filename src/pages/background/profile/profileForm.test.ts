import { describe, expect, it } from 'vitest';
import { addTag } from '../../../shared/components/tagList';
import { readProfileFields } from '../../../shared/domain/profile';
import {
  composeLocation,
  editCityOrState,
  editField,
  EMPTY_FORM,
  formFromRecord,
  incompleteSections,
  parseLocation,
  percentComplete,
  profileTabSaveBody,
  sectionMark,
  sectionProgress,
  sectionsToGoText,
  withStoredChoice,
  type ProfileForm,
} from './profileForm';

const form = (patch: Partial<ProfileForm>): ProfileForm => ({ ...EMPTY_FORM, ...patch });

describe('location', () => {
  it.each([
    ['Durham, NC', 'Durham', 'NC'],
    ['  Durham  ,  NC ', 'Durham', 'NC'],
    ['Durham', 'Durham', ''],
    ['Washington, DC, USA', 'Washington', 'DC, USA'],
    [', NC', '', 'NC'],
    ['', '', ''],
  ])('%j gives city %j and state %j', (typed, city, state) => {
    expect(parseLocation(typed)).toEqual({ city, state });
  });

  it.each([
    ['Durham', 'NC', 'Durham, NC'],
    ['Durham', '', 'Durham'],
    ['', 'NC', 'NC'],
  ])('city %j and state %j compose %j', (city, state, location) => {
    expect(composeLocation(city, state)).toBe(location);
  });

  it('keeps Location, City and State in step', () => {
    expect(editField('location', 'Cary, NC')).toEqual({ location: 'Cary, NC', city: 'Cary', state: 'NC' });
    expect(editField('location', 'Cary')).toEqual({ location: 'Cary', city: 'Cary', state: '' });
    expect(editCityOrState(form({ city: 'Cary', state: 'NC' }), 'state', '')).toEqual({ city: 'Cary', state: '', location: 'Cary' });
  });
});

describe('languages and tags', () => {
  it.each<[string, string[], string, string[]]>([
    ['adds trimmed', ['Spanish'], '  French ', ['Spanish', 'French']],
    ['skips blank', ['Spanish'], '   ', ['Spanish']],
    ['skips exact duplicate', ['Spanish'], 'Spanish', ['Spanish']],
    ['compares exactly', ['Spanish'], 'spanish', ['Spanish', 'spanish']],
  ])('%s', (_name, list, input, expected) => {
    expect(addTag(list, input)).toEqual(expected);
  });

  it('writes the languages back as the text they are read from', () => {
    const body = profileTabSaveBody(form({ languages: ['Spanish', 'French'] }), undefined);
    expect(body.languages_spoken).toBe('Spanish, French');
    expect(readProfileFields({ languages_spoken: body.languages_spoken }).languages).toEqual(['Spanish', 'French']);
  });
});

describe('progress', () => {
  const full = form({
    fullName: 'Ada Lovelace',
    email: 'ada@example.com',
    phone: '555',
    countryCode: '+44',
    location: 'London',
    linkedinUrl: 'https://linkedin.com/in/ada',
    englishProficiency: 'Native',
    jobTitle: 'Analyst',
    yearsOfExperience: '10',
    summary: 'Engines.',
  });

  it.each<[string, ProfileForm, number, number]>([
    ['nothing filled', EMPTY_FORM, 0, 6],
    ['the default country code does not count', form({ phone: '555' }), 10, 6],
    ['a chosen country code counts', form({ phone: '555', countryCode: '+1' }), 20, 6],
    // 7 of 10 fields: the sum of filled over the sum of totals, not an average of sections.
    ['filled over totals', { ...full, jobTitle: '', yearsOfExperience: '', summary: '' }, 70, 2],
    ['everything', full, 100, 0],
  ])('%s: %i%%, %i sections to go', (_name, f, percent, toGo) => {
    const p = sectionProgress(f);
    expect(percentComplete(p)).toBe(percent);
    expect(incompleteSections(p)).toHaveLength(toGo);
  });

  it('is 100 with nothing to count', () => {
    expect(percentComplete([])).toBe(100);
  });

  it.each([
    [1, true, '1 section to go.'],
    [3, true, '3 sections to go.'],
    [1, false, 'One section to go:'],
    [2, false, '2 sections to go:'],
  ])('%i to go (low banner %s): %s', (n, low, text) => {
    expect(sectionsToGoText(n, low)).toBe(text);
  });

  it.each<[string, Partial<ProfileForm>, string, string]>([
    ['untouched section', {}, 'personal', 'empty'],
    ['partly filled', { email: 'a@b.c' }, 'personal', 'partial'],
    ['complete', { location: 'Cary' }, 'location', 'complete'],
    ['no counted fields, nothing optional', {}, 'transition', 'hollow'],
    ['no counted fields, a reason given', { reasonForLeaving: 'Growth' }, 'transition', 'full'],
  ])('%s marks %s as %s', (_name, patch, id, mark) => {
    const s = sectionProgress(form(patch)).find((x) => x.id === id)!;
    expect(sectionMark(s)).toBe(mark);
  });

  it('sees optional location data in any of its six fields', () => {
    const optional = (patch: Partial<ProfileForm>) => sectionProgress(form(patch)).find((s) => s.id === 'location')!.hasOptional;
    expect(optional({})).toBe(false);
    expect(optional({ zip: '27701' })).toBe(true);
    expect(optional({ nearbyCities: ['Cary'] })).toBe(true);
  });
});

describe('the Profile tab save', () => {
  it('sends exactly its twenty members, with "+1" for an untouched country code', () => {
    const body = profileTabSaveBody(formFromRecord({ first_name: 'Mary Ann', last_name: 'Lee', open_to_remote: false }), {
      first_name: 'Mary Ann',
      last_name: 'Lee',
    });
    expect(Object.keys(body).sort()).toEqual(
      [
        'first_name', 'last_name', 'preferred_name', 'email', 'phone', 'phone_country_code', 'linkedin_url',
        'street_address', 'city', 'state', 'zip_code', 'country', 'nearby_cities', 'english_proficiency',
        'languages_spoken', 'current_job_title', 'years_of_experience', 'desired_salary', 'summary', 'reason_for_leaving',
      ].sort(),
    );
    expect(body).toMatchObject({ first_name: 'Mary Ann', last_name: 'Lee', phone_country_code: '+1', nearby_cities: '[]' });
  });

  it('adds a stored value that is not on the list as a choice of its own', () => {
    const list = [{ value: '', label: 'Select state…' }, { value: 'NC', label: 'North Carolina' }];
    expect(withStoredChoice(list, 'NC')).toHaveLength(2);
    expect(withStoredChoice(list, 'Ontario').at(-1)).toEqual({ value: 'Ontario', label: 'Ontario' });
  });
});
