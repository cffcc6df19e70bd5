// A board's search settings: the field choices, the number checks and the proxy routing of one board.
import type { ProxySettings, ProxyWrite } from '../../shared/domain/proxySettings';
import type { Pace } from '../../shared/domain/searchSettings';
export {
  confirmedTitles,
  DEFAULT_RUN_CONFIG,
  filtersSavedText,
  readRunConfig,
  type RunConfig,
  type TextField,
} from '../../shared/domain/runConfig';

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

export const PACES: readonly { value: Pace; label: string; hint: string }[] = [
  { value: 'slow', label: 'Slow', hint: 'safest' },
  { value: 'medium', label: 'Medium', hint: 'balanced' },
  { value: 'fast', label: 'Fast', hint: 'riskier' },
];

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

/** The proxy write that routes one board through the proxy or not; the empty password keeps the stored one. */
export function proxyRoutingBody(proxy: ProxySettings, slug: string, routed: boolean): ProxyWrite {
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
