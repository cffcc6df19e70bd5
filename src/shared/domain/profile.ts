// The user's profile record, its save body and the completeness report that
// several pages read, with their cache keys.
import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { asObject, scalarText, text, textList } from './json';
import { tabAddress, tabNamed } from './tabAddress';

// ------------------------------------------------------------------ keys

export const profileKeys = {
  all: ['profile'] as const,
  user: ['profile', 'user'] as const,
  completeness: ['profile', 'completeness'] as const,
  experience: ['profile', 'experience'] as const,
  education: ['profile', 'education'] as const,
  skills: ['profile', 'skills'] as const,
  certifications: ['profile', 'certifications'] as const,
  projects: ['profile', 'projects'] as const,
  coverLetter: ['profile', 'cover-letter'] as const,
};

// ------------------------------------------------------------------ tabs

/** The tabs of "Your background", in display order. */
export const BACKGROUND_TABS = [
  { id: 'profile', label: 'Profile' },
  { id: 'resume', label: 'Résumé & Cover Letter' },
  { id: 'experience', label: 'Experience' },
  { id: 'skills', label: 'Skills' },
  { id: 'education', label: 'Education' },
  { id: 'certifications', label: 'Certifications' },
  { id: 'projects', label: 'Projects' },
  { id: 'preferences', label: 'Preferences' },
  { id: 'answers', label: 'Answers' },
] as const;

export type BackgroundTab = (typeof BACKGROUND_TABS)[number]['id'];

export const BACKGROUND_PATH = '/background';

const TAB_IDS = BACKGROUND_TABS.map((t) => t.id);

/** The tab named by `?tab=`; anything else is the profile. */
export function parseBackgroundTab(value: string | null | undefined): BackgroundTab {
  return tabNamed(TAB_IDS, value) ?? 'profile';
}

/** The address of a tab of "Your background". */
export function backgroundTabPath(tab: BackgroundTab): string {
  return tabAddress(BACKGROUND_PATH, TAB_IDS, tab);
}

const SECTION_TABS: Readonly<Record<string, BackgroundTab>> = {
  personal: 'profile',
  profession: 'profile',
  professional_summary: 'profile',
  resume: 'resume',
  work_history: 'experience',
  education: 'education',
  sensitive: 'preferences',
  preferences_reviewed: 'preferences',
};

/** The tab where a completeness section is filled in. */
export function sectionTab(section: string): BackgroundTab {
  return Object.hasOwn(SECTION_TABS, section) ? SECTION_TABS[section] : 'profile';
}

// ------------------------------------------------------------------ record

/** The profile record as the backend stores it; every member may be missing. */
export interface ProfileRecord {
  first_name?: string | null;
  last_name?: string | null;
  preferred_name?: string | null;
  email?: string | null;
  phone?: string | null;
  phone_country_code?: string | null;
  street_address?: string | null;
  city?: string | null;
  state?: string | null;
  zip_code?: string | null;
  country?: string | null;
  nearby_cities?: unknown;
  linkedin_url?: string | null;
  english_proficiency?: string | null;
  languages_spoken?: unknown;
  open_to_remote?: boolean | null;
  current_job_title?: string | null;
  years_of_experience?: number | string | null;
  desired_salary?: string | number | null;
  no_prior_experience?: boolean | null;
  summary?: string | null;
  reason_for_leaving?: string | null;
  [other: string]: unknown;
}

/** The profile as a page holds it. */
export interface ProfileFields {
  fullName: string;
  preferredName: string;
  email: string;
  phone: string;
  countryCode: string;
  location: string;
  streetAddress: string;
  city: string;
  state: string;
  zip: string;
  country: string;
  nearbyCities: string[];
  linkedinUrl: string;
  englishProficiency: string;
  languages: string[];
  openToRemote: boolean;
  jobTitle: string;
  yearsOfExperience: string;
  desiredSalary: string;
  noPriorExperience: boolean;
  summary: string;
  reasonForLeaving: string;
}

/** Parts joined with `sep`, empty parts dropped. */
export function joinParts(parts: readonly unknown[], sep: string): string {
  return parts.map(scalarText).filter((p) => p !== '').join(sep);
}

/** A list as is; a text holding a JSON array is parsed; anything else is empty. */
export function readJsonList(v: unknown): string[] {
  let list = v;
  if (typeof v === 'string') {
    try {
      list = JSON.parse(v);
    } catch {
      return [];
    }
  }
  return Array.isArray(list) ? list.filter((x): x is string => typeof x === 'string') : [];
}

/** A list as is; a text split at commas, trimmed, empty parts dropped. */
export function readCommaList(v: unknown): string[] {
  if (Array.isArray(v)) return v.filter((x): x is string => typeof x === 'string');
  if (typeof v !== 'string') return [];
  return v
    .split(',')
    .map((s) => s.trim())
    .filter((s) => s !== '');
}

/** The page's view of a stored record (a missing record reads as empty). */
export function readProfileFields(record: ProfileRecord | null | undefined): ProfileFields {
  const r = record ?? {};
  return {
    fullName: joinParts([r.first_name, r.last_name], ' '),
    preferredName: scalarText(r.preferred_name),
    email: scalarText(r.email),
    phone: scalarText(r.phone),
    countryCode: scalarText(r.phone_country_code),
    location: joinParts([r.city, r.state], ', '),
    streetAddress: scalarText(r.street_address),
    city: scalarText(r.city),
    state: scalarText(r.state),
    zip: scalarText(r.zip_code),
    country: scalarText(r.country),
    nearbyCities: readJsonList(r.nearby_cities),
    linkedinUrl: scalarText(r.linkedin_url),
    englishProficiency: scalarText(r.english_proficiency),
    languages: readCommaList(r.languages_spoken),
    openToRemote: typeof r.open_to_remote === 'boolean' ? r.open_to_remote : true,
    jobTitle: scalarText(r.current_job_title),
    yearsOfExperience: scalarText(r.years_of_experience),
    desiredSalary: scalarText(r.desired_salary),
    noPriorExperience: r.no_prior_experience === true,
    summary: scalarText(r.summary),
    reasonForLeaving: scalarText(r.reason_for_leaving),
  };
}

// ------------------------------------------------------------------ save body

/**
 * First and last name from a full name. When the full name is what the stored
 * record already shows, the stored split is kept ("Mary Ann" / "Lee" stays so);
 * only an edited name is split at its first word.
 */
export function splitFullName(
  fullName: string,
  stored?: Pick<ProfileRecord, 'first_name' | 'last_name'> | null,
): { first_name: string; last_name: string } {
  if (stored) {
    const first = scalarText(stored.first_name);
    const last = scalarText(stored.last_name);
    if (joinParts([first, last], ' ') === fullName) return { first_name: first, last_name: last };
  }
  const words = fullName.trim().split(/\s+/).filter((w) => w !== '');
  return { first_name: words[0] ?? '', last_name: words.slice(1).join(' ') };
}

/** Years of experience as sent: null when empty or no number, else truncated. */
export function yearsForSave(value: string): number | null {
  if (value.trim() === '') return null;
  const n = Number(value);
  return Number.isFinite(n) ? Math.trunc(n) : null;
}

/** The members a save sends; each is left out when its source is absent. */
export type ProfileSaveBody = Partial<{
  first_name: string;
  last_name: string;
  preferred_name: string;
  email: string;
  phone: string;
  phone_country_code: string;
  linkedin_url: string;
  street_address: string;
  city: string;
  state: string;
  zip_code: string;
  country: string;
  nearby_cities: string;
  english_proficiency: string;
  languages_spoken: string;
  current_job_title: string;
  years_of_experience: number | null;
  desired_salary: string;
  summary: string;
  reason_for_leaving: string;
  open_to_remote: boolean;
  no_prior_experience: boolean;
}>;

/**
 * The save body from page fields. `stored` is the record the fields were read
 * from, which keeps its name split when the name was not edited.
 */
export function buildProfileSaveBody(
  fields: Partial<ProfileFields>,
  stored?: ProfileRecord | null,
): ProfileSaveBody {
  const body: ProfileSaveBody = {};
  if (fields.fullName !== undefined) Object.assign(body, splitFullName(fields.fullName, stored));
  const texts: [keyof ProfileSaveBody, keyof ProfileFields][] = [
    ['preferred_name', 'preferredName'],
    ['email', 'email'],
    ['phone', 'phone'],
    ['phone_country_code', 'countryCode'],
    ['linkedin_url', 'linkedinUrl'],
    ['street_address', 'streetAddress'],
    ['city', 'city'],
    ['state', 'state'],
    ['zip_code', 'zip'],
    ['country', 'country'],
    ['english_proficiency', 'englishProficiency'],
    ['current_job_title', 'jobTitle'],
    ['desired_salary', 'desiredSalary'],
    ['summary', 'summary'],
    ['reason_for_leaving', 'reasonForLeaving'],
  ];
  for (const [member, field] of texts) {
    const v = fields[field];
    if (typeof v === 'string') (body as Record<string, unknown>)[member] = v;
  }
  if (fields.nearbyCities !== undefined) body.nearby_cities = JSON.stringify(fields.nearbyCities);
  if (fields.languages !== undefined) body.languages_spoken = fields.languages.join(', ');
  if (fields.yearsOfExperience !== undefined) body.years_of_experience = yearsForSave(fields.yearsOfExperience);
  if (fields.openToRemote !== undefined) body.open_to_remote = fields.openToRemote;
  if (fields.noPriorExperience !== undefined) body.no_prior_experience = fields.noPriorExperience;
  return body;
}

/** The whole stored record re-saved with one change, its name split kept. */
export function resaveProfileBody(record: ProfileRecord, change: Partial<ProfileFields>): ProfileSaveBody {
  return buildProfileSaveBody({ ...readProfileFields(record), ...change }, record);
}

// ------------------------------------------------------------------ calls

export async function fetchProfile(signal?: AbortSignal): Promise<ProfileRecord> {
  const answer = asObject(await apiClient.get('/api/user-profile', { signal }));
  return (asObject(answer?.profile) ?? {}) as ProfileRecord;
}

export function saveProfile(body: ProfileSaveBody): Promise<unknown> {
  return apiClient.post('/api/user-profile', body);
}

/** Refreshes what a profile save changes. */
export function refreshAfterProfileSave(client: QueryClient): Promise<void> {
  return Promise.all([
    client.invalidateQueries({ queryKey: profileKeys.user }),
    client.invalidateQueries({ queryKey: profileKeys.completeness }),
  ]).then(() => undefined);
}

export const profileQueryOptions = queryOptions({
  queryKey: profileKeys.user,
  queryFn: ({ signal }) => fetchProfile(signal),
});

export function useProfileRecord() {
  return useQuery(profileQueryOptions);
}

// ------------------------------------------------------------------ completeness

export interface CompletenessSection {
  label?: string;
  status?: string;
  blocking?: boolean;
}

export interface CompletenessReport {
  ready: boolean;
  blocking: string[];
  blockingLabels: string[];
  warnings: string[];
  sections: Record<string, CompletenessSection>;
  percent: number;
}

/** The report of a completeness answer, or null when the answer carries none. */
export function readCompleteness(answer: unknown): CompletenessReport | null {
  const a = asObject(answer);
  const report = asObject(a?.report);
  if (!a || a.success !== true || !report) return null;
  const sections: Record<string, CompletenessSection> = {};
  for (const [key, value] of Object.entries(asObject(report.sections) ?? {})) {
    const s = asObject(value);
    if (!s) continue;
    sections[key] = {
      label: text(s.label, undefined),
      status: text(s.status, undefined),
      blocking: s.blocking === true,
    };
  }
  const percent = typeof report.percent === 'number' && Number.isFinite(report.percent) ? report.percent : 0;
  return {
    ready: report.ready === true,
    blocking: textList(report.blocking),
    blockingLabels: textList(report.blocking_labels),
    warnings: textList(report.warnings),
    sections,
    percent,
  };
}

/** One blocking section with the label to show and the tab that fills it. */
export interface BlockingEntry {
  key: string;
  label: string;
  tab: BackgroundTab;
}

/** Blocking sections labelled by their section, else by position, else by key. */
export function blockingEntries(report: CompletenessReport | null): BlockingEntry[] {
  if (!report) return [];
  return report.blocking.map((key, i) => ({
    key,
    label: report.sections[key]?.label || report.blockingLabels[i] || key,
    tab: sectionTab(key),
  }));
}

export const COMPLETENESS_FRESH_MS = 5_000;

/**
 * The completeness query. The cache holds the answer as the backend gave it
 * (other callers may fetch the same key); the report is read from it.
 */
export const completenessQueryOptions = queryOptions({
  queryKey: profileKeys.completeness,
  queryFn: ({ signal }) => apiClient.get<unknown>('/api/user-profile/completeness', { signal }),
  staleTime: COMPLETENESS_FRESH_MS,
  select: readCompleteness,
});

export function useCompleteness() {
  return useQuery(completenessQueryOptions);
}

export function refreshCompleteness(client: QueryClient): Promise<void> {
  return client.invalidateQueries({ queryKey: profileKeys.completeness });
}
