// A board's search settings: reading them from the backend, the field choices and the number checks.
import { EXPERIENCE_LEVELS, type ExperienceLevel } from '../domain/boards';

export interface RunConfig {
  jobTitles: string;
  locations: string;
  maxDistance: string;
  excludeKeywords: string;
  minSalary: string;
  salaryRange: string;
  jobType: string;
  experienceLevels: ExperienceLevel[];
  enabled: boolean;
  resolvedJobTitles: string[];
  jobTitlesInherited: boolean;
}

export const DEFAULT_RUN_CONFIG: RunConfig = {
  jobTitles: '',
  locations: '',
  maxDistance: '50',
  excludeKeywords: '',
  minSalary: '',
  salaryRange: 'any',
  jobType: 'full-time',
  experienceLevels: [],
  enabled: true,
  resolvedJobTitles: [],
  jobTitlesInherited: false,
};

export const SALARY_RANGES = [
  { value: 'any', label: 'Any' },
  { value: '50k-100k', label: '$50K – $100K' },
  { value: '100k-150k', label: '$100K – $150K' },
  { value: '150k-200k', label: '$150K – $200K' },
  { value: '200k+', label: '$200K+' },
] as const;

export const JOB_TYPES = [
  { value: 'full-time', label: 'Full time' },
  { value: 'part-time', label: 'Part time' },
  { value: 'contract', label: 'Contract' },
  { value: 'any', label: 'Any' },
] as const;

export type Pace = 'slow' | 'medium' | 'fast';

export const PACES: readonly { value: Pace; label: string; hint: string }[] = [
  { value: 'slow', label: 'Slow', hint: 'safest' },
  { value: 'medium', label: 'Medium', hint: 'balanced' },
  { value: 'fast', label: 'Fast', hint: 'riskier' },
];

export type TextField = 'jobTitles' | 'locations' | 'maxDistance' | 'excludeKeywords' | 'minSalary' | 'salaryRange' | 'jobType';
const TEXT_FIELDS: TextField[] = ['jobTitles', 'locations', 'maxDistance', 'excludeKeywords', 'minSalary', 'salaryRange', 'jobType'];

const asObject = (v: unknown): Record<string, unknown> | null =>
  v && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

const splitTitles = (text: string): string[] =>
  text
    .split(',')
    .map((t) => t.trim())
    .filter(Boolean);

/** The run configuration of an answer (its `config`, else the answer itself), with defaults for what is missing. */
export function readRunConfig(answer: unknown): RunConfig {
  const a = asObject(answer);
  const c = asObject(a?.config) ?? a ?? {};
  const config: RunConfig = { ...DEFAULT_RUN_CONFIG };
  for (const f of TEXT_FIELDS) {
    const v = c[f];
    if (v !== undefined && v !== null) config[f] = typeof v === 'string' ? v : String(v);
  }
  const levels = Array.isArray(c.experienceLevels) ? c.experienceLevels : [];
  config.experienceLevels = EXPERIENCE_LEVELS.map((l) => l.value).filter((l) => levels.includes(l));
  config.enabled = typeof c.enabled === 'boolean' ? c.enabled : true;
  config.resolvedJobTitles = Array.isArray(c.resolvedJobTitles)
    ? c.resolvedJobTitles.map((t) => (t === null || t === undefined ? '' : String(t))).filter(Boolean)
    : splitTitles(config.jobTitles);
  config.jobTitlesInherited =
    typeof c.jobTitlesInherited === 'boolean'
      ? c.jobTitlesInherited
      : config.resolvedJobTitles.length > 0 && config.jobTitles.trim() === '';
  return config;
}

/** The active titles of a save's answer; a save the server did not confirm fails. */
export function confirmedTitles(answer: unknown): string[] {
  const a = asObject(answer);
  if (a?.success !== true) {
    throw new Error(typeof a?.message === 'string' && a.message ? a.message : 'Save was not confirmed by the server');
  }
  return Array.isArray(a.job_titles) ? a.job_titles.map(String) : [];
}

export const filtersSavedText = (titles: number): string =>
  titles > 0 ? `Filters saved — ${titles} job title${titles === 1 ? '' : 's'} active` : 'Filters saved';

export function experienceNote(slug: string, name: string): string {
  switch (slug.toLowerCase()) {
    case 'indeed':
      return "Indeed's own filter takes one level at a time, so with more than one ticked it stays off and the title check does the work.";
    case 'glassdoor':
      return "Glassdoor's level filter hides every job that lists no level, so it isn't used; the title check does the work.";
    case 'wellfound':
      return 'Wellfound filters by years required and keeps jobs that list none.';
    default:
      return `${name}'s own level filter is set to match.`;
  }
}

/** A whole number from `lo` to `hi` typed as plain digits; null for anything else. */
export function wholeInRange(text: string, lo: number, hi: number): number | null {
  const t = text.trim();
  if (!/^\d+$/.test(t)) return null;
  const n = Number(t);
  return n >= lo && n <= hi ? n : null;
}

export type Checked<T> = { ok: true; value: T } | { ok: false; message: string };

export function checkJobsPerRun(text: string): Checked<number> {
  if (text.trim() === '') return { ok: false, message: 'Enter how many jobs to pull per run (1–500).' };
  const n = wholeInRange(text, 1, 500);
  return n === null ? { ok: false, message: 'Jobs per run must be a whole number between 1 and 500.' } : { ok: true, value: n };
}

/** An empty cap reverts to the default (null). */
export function checkCap(text: string): Checked<number | null> {
  if (text.trim() === '') return { ok: true, value: null };
  const n = wholeInRange(text, 1, 500);
  return n === null ? { ok: false, message: 'Cap must be a whole number between 1 and 500.' } : { ok: true, value: n };
}

/** The cap bar: applied over the cap, whole per cent, at most 100; warm from 75. */
export function capBar(applied: number, effective: number | null): { percent: number; warm: boolean } {
  const percent = Math.min(100, Math.round((applied / Math.max(1, effective ?? 0)) * 100));
  return { percent, warm: percent >= 75 };
}

// Settings the pace, jobs-per-run and proxy cards read.

const settingsOf = (answer: unknown): Record<string, unknown> => {
  const a = asObject(answer);
  return asObject(a?.settings) ?? a ?? {};
};

/** The pace of one board; slow when unset or unknown. */
export function readPace(answer: unknown, slug: string): Pace {
  const v = settingsOf(answer)[slug];
  return v === 'medium' || v === 'fast' ? v : 'slow';
}

/** Jobs per run of every board, whole numbers only. */
export function readJobsPerRun(answer: unknown): Record<string, number> {
  const map = asObject(settingsOf(answer).num_jobs_to_apply) ?? {};
  return Object.fromEntries(
    Object.entries(map).filter((e): e is [string, number] => typeof e[1] === 'number' && Number.isInteger(e[1])),
  );
}

export interface ProxySettings {
  enabled: boolean;
  host: string;
  port: string;
  username: string;
  country: string;
  disabledPlatforms: string[];
}

export function readProxy(answer: unknown): ProxySettings {
  const a = asObject(answer);
  const p = asObject(a?.proxy) ?? asObject(a?.proxy_settings) ?? {};
  const text = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
  return {
    enabled: p.enabled === true,
    host: text(p.host),
    port: text(p.port),
    username: text(p.username),
    country: text(p.country) || 'US',
    disabledPlatforms: Array.isArray(p.disabled_platforms)
      ? p.disabled_platforms.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

/** The proxy write that routes one board through the proxy or not; the empty password keeps the stored one. */
export function proxyRoutingBody(proxy: ProxySettings, slug: string, routed: boolean) {
  const others = proxy.disabledPlatforms.filter((s) => s !== slug);
  return {
    host: proxy.host,
    port: proxy.port,
    username: proxy.username,
    password: '',
    country: proxy.country,
    enabled: proxy.enabled,
    disabled_platforms: routed ? others : [...others, slug],
  };
}
