// A board's run configuration (its search settings): reading it from the
// backend's answer, the save's confirmation, and the calls, shared by the
// configuration page and the first-run walkthrough.
import { queryOptions, type QueryClient } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { boardKeys, EXPERIENCE_LEVELS, type ExperienceLevel } from './boards';
import { asObject } from './json';
import { countOf } from './countText';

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

export type TextField = 'jobTitles' | 'locations' | 'maxDistance' | 'excludeKeywords' | 'minSalary' | 'salaryRange' | 'jobType';
const TEXT_FIELDS: TextField[] = ['jobTitles', 'locations', 'maxDistance', 'excludeKeywords', 'minSalary', 'salaryRange', 'jobType'];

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

/** "Filters saved — 3 job titles active", or "<name> filters saved…" when a board is named. */
export function filtersSavedText(titles: number, name?: string): string {
  const saved = name ? `${name} filters saved` : 'Filters saved';
  return titles > 0 ? `${saved} — ${countOf(titles, 'job title')} active` : saved;
}

const board = (slug: string) => encodeURIComponent(slug);

export const runConfigQuery = (slug: string) =>
  queryOptions({
    queryKey: boardKeys.config(slug),
    queryFn: async ({ signal }) => readRunConfig(await apiClient.get(`/api/jobs/${board(slug)}/run-config`, { signal })),
  });

/** Posts the whole configuration; resolves to the active job titles (an unconfirmed save fails). */
export async function saveRunConfig(slug: string, config: RunConfig): Promise<string[]> {
  return confirmedTitles(await apiClient.post(`/api/jobs/${board(slug)}/run-config`, config));
}

/** What a saved configuration changes: the configuration itself and the job-title readiness. */
export function refreshAfterRunConfigSave(client: QueryClient, slug: string): void {
  void client.invalidateQueries({ queryKey: boardKeys.config(slug) });
  void client.invalidateQueries({ queryKey: boardKeys.jobTitleReadiness });
}
