// The Profile tab's form: its fields, sections and progress, and its save body.
import {
  buildProfileSaveBody,
  joinParts,
  readProfileFields,
  type ProfileFields,
  type ProfileRecord,
  type ProfileSaveBody,
} from '../../../shared/domain/profile';
import { countOf } from '../../../shared/domain/countText';

/** The fields the Profile tab edits (everything but the two switches). */
export type ProfileForm = Omit<ProfileFields, 'openToRemote' | 'noPriorExperience'>;

export const DEFAULT_COUNTRY_CODE = '+1';

export const EMPTY_FORM: ProfileForm = formFromRecord({});

/**
 * The form of a stored record. An empty country code stays empty: the choice
 * shows "+1" for it, but an untouched default is not a filled field.
 */
export function formFromRecord(record: ProfileRecord): ProfileForm {
  const { openToRemote: _r, noPriorExperience: _n, ...form } = readProfileFields(record);
  return form;
}

/** The country code shown and sent: the stored or chosen one, else "+1". */
export const shownCountryCode = (form: ProfileForm) => form.countryCode || DEFAULT_COUNTRY_CODE;

/** The Profile tab's save body: exactly its twenty members. */
export function profileTabSaveBody(form: ProfileForm, stored: ProfileRecord | undefined): ProfileSaveBody {
  return buildProfileSaveBody({ ...form, countryCode: shownCountryCode(form) }, stored);
}

/** City and state typed into "Location": before and after the first comma. */
export function parseLocation(location: string): { city: string; state: string } {
  const at = location.indexOf(',');
  if (at < 0) return { city: location.trim(), state: '' };
  return { city: location.slice(0, at).trim(), state: location.slice(at + 1).trim() };
}

export const composeLocation = (city: string, state: string) => joinParts([city, state], ', ');

/** The changes of one field edit, with Location, City and State kept in step. */
export function editField<K extends keyof ProfileForm>(key: K, value: ProfileForm[K]): Partial<ProfileForm> {
  if (key === 'location') return { location: value as string, ...parseLocation(value as string) };
  return { [key]: value } as Partial<ProfileForm>;
}

export function editCityOrState(form: ProfileForm, key: 'city' | 'state', value: string): Partial<ProfileForm> {
  const next = { city: form.city, state: form.state, [key]: value };
  return { ...next, location: composeLocation(next.city, next.state) };
}

// ------------------------------------------------------------------ sections

export type SectionId = 'personal' | 'location' | 'online' | 'languages' | 'professional' | 'summary' | 'transition';

const isFilled = (v: string) => v.trim() !== '';

interface SectionRule {
  id: SectionId;
  nav: string;
  counted: (f: ProfileForm) => boolean[];
  optional: (f: ProfileForm) => boolean;
}

export const SECTION_RULES: readonly SectionRule[] = [
  {
    id: 'personal',
    nav: 'Personal info',
    counted: (f) => [isFilled(f.fullName), isFilled(f.email), isFilled(f.phone), isFilled(f.countryCode)],
    optional: (f) => isFilled(f.preferredName),
  },
  {
    id: 'location',
    nav: 'Location',
    counted: (f) => [isFilled(f.location)],
    optional: (f) =>
      [f.streetAddress, f.city, f.state, f.zip, f.country].some(isFilled) || f.nearbyCities.length > 0,
  },
  { id: 'online', nav: 'Online presence', counted: (f) => [isFilled(f.linkedinUrl)], optional: () => false },
  {
    id: 'languages',
    nav: 'Languages',
    counted: (f) => [isFilled(f.englishProficiency)],
    optional: (f) => f.languages.length > 0,
  },
  {
    id: 'professional',
    nav: 'Professional',
    counted: (f) => [isFilled(f.jobTitle), isFilled(f.yearsOfExperience)],
    optional: () => false,
  },
  { id: 'summary', nav: 'Summary', counted: (f) => [isFilled(f.summary)], optional: () => false },
  { id: 'transition', nav: 'Career transition', counted: () => [], optional: (f) => isFilled(f.reasonForLeaving) },
];

export interface SectionProgress {
  id: SectionId;
  nav: string;
  filled: number;
  total: number;
  complete: boolean;
  hasOptional: boolean;
}

export function sectionProgress(form: ProfileForm): SectionProgress[] {
  return SECTION_RULES.map((s) => {
    const counted = s.counted(form);
    const filled = counted.filter(Boolean).length;
    return { id: s.id, nav: s.nav, filled, total: counted.length, complete: filled === counted.length, hasOptional: s.optional(form) };
  });
}

/** Filled fields over all counted fields, in whole per cent (100 with nothing to count). */
export function percentComplete(progress: readonly SectionProgress[]): number {
  const total = progress.reduce((n, s) => n + s.total, 0);
  if (total === 0) return 100;
  const filled = progress.reduce((n, s) => n + s.filled, 0);
  return Math.round((filled / total) * 100);
}

/** Sections with counted fields that are not complete. */
export const incompleteSections = (progress: readonly SectionProgress[]) =>
  progress.filter((s) => s.total > 0 && !s.complete);

/** "3 sections to go." (low banner) or "3 sections to go:" / "One section to go:" (amber banner). */
export function sectionsToGoText(n: number, lowBanner: boolean): string {
  if (lowBanner) return `${countOf(n, 'section')} to go.`;
  return n === 1 ? 'One section to go:' : `${n} sections to go:`;
}

export type SectionMark = 'empty' | 'partial' | 'complete' | 'full' | 'hollow';

/** The state mark of a section in the navigation. */
export function sectionMark(s: SectionProgress): SectionMark {
  if (s.total === 0) return s.hasOptional ? 'full' : 'hollow';
  if (s.complete) return 'complete';
  return s.filled === 0 ? 'empty' : 'partial';
}

/** A choice list with a stored value that is not on it added as one more entry. */
export function withStoredChoice<T extends { value: string; label: string }>(choices: readonly T[], stored: string): (T | { value: string; label: string })[] {
  if (!stored || choices.some((c) => c.value === stored)) return [...choices];
  return [...choices, { value: stored, label: stored }];
}
