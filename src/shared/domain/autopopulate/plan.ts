// The auto-populate plan: reading it, choosing items, and the texts of the
// reading, review and result steps.
import { sectionTab, type BackgroundTab } from '../profile';
import { asObject, num, records } from '../json';
import { countOf } from '../countText';

export interface ProfileDiff {
  field: string;
  action: string;
  current_value: unknown;
  new_value: unknown;
  selected: boolean;
  [other: string]: unknown;
}

export interface PlanItem {
  extracted: Record<string, unknown>;
  action: string;
  selected: boolean;
  disabled?: boolean;
  [other: string]: unknown;
}

export const ITEM_GROUPS = ['skills', 'work', 'education', 'certifications', 'projects'] as const;
export type ItemGroup = (typeof ITEM_GROUPS)[number];
export type Group = 'profile_diffs' | ItemGroup;
export const GROUPS: readonly Group[] = ['profile_diffs', ...ITEM_GROUPS];

export const GROUP_TITLES: Readonly<Record<Group, string>> = {
  profile_diffs: 'Personal Info',
  skills: 'Skills',
  work: 'Work Experience',
  education: 'Education',
  certifications: 'Certifications',
  projects: 'Projects',
};

export interface Plan {
  plan_id: string;
  profile_diffs: ProfileDiff[];
  skills: PlanItem[];
  work: PlanItem[];
  education: PlanItem[];
  certifications: PlanItem[];
  projects: PlanItem[];
  warnings: string[];
  [other: string]: unknown;
}

export type Row = ProfileDiff | PlanItem;

const UNSELECTED_FILLS = new Set(['phone', 'city', 'state', 'country', 'location']);

/**
 * A plan as it arrives, made ready for review: fills of the contact and place
 * fields start unselected; everything else keeps the backend's selection.
 */
export function preparePlan(raw: unknown): Plan | null {
  const p = asObject(raw);
  if (!p) return null;
  const item = (x: Record<string, unknown>): PlanItem => ({
    ...x,
    extracted: asObject(x.extracted) ?? {},
    action: String(x.action ?? ''),
    selected: x.selected === true,
  });
  return {
    ...p,
    plan_id: String(p.plan_id ?? ''),
    profile_diffs: records(p.profile_diffs).map((d) => {
      const field = String(d.field ?? '');
      const action = String(d.action ?? '');
      return {
        ...d,
        field,
        action,
        current_value: d.current_value ?? null,
        new_value: d.new_value,
        selected: action === 'fill' && UNSELECTED_FILLS.has(field) ? false : d.selected === true,
      };
    }),
    skills: records(p.skills).map(item),
    work: records(p.work).map(item),
    education: records(p.education).map(item),
    certifications: records(p.certifications).map(item),
    projects: records(p.projects).map(item),
    warnings: Array.isArray(p.warnings) ? p.warnings.filter((w): w is string => typeof w === 'string') : [],
  };
}

export const isSkip = (row: Row) => row.action.startsWith('skip');
export const isSelectable = (row: Row) => !isSkip(row) && row.disabled !== true;

export function groupRows(plan: Plan, group: Group): Row[] {
  return plan[group];
}

/** Items over all groups that are selected and not skipped. */
export function countToApply(plan: Plan): number {
  return GROUPS.reduce((n, g) => n + groupRows(plan, g).filter((r) => r.selected && !isSkip(r)).length, 0);
}

/** True when every selectable row is selected (and there is one). */
export function allSelected(list: readonly Row[]): boolean {
  const selectable = list.filter(isSelectable);
  return selectable.length > 0 && selectable.every((r) => r.selected);
}

/** The plan with the selectable rows of the given groups set to `selected`. */
export function selectRows(plan: Plan, groups: readonly Group[], selected: boolean): Plan {
  const next = { ...plan };
  for (const g of groups) {
    (next[g] as Row[]) = groupRows(plan, g).map((r) => (isSelectable(r) ? { ...r, selected } : r));
  }
  return next;
}

/** The plan with one row changed. */
export function updateRow(plan: Plan, group: Group, index: number, change: (row: Row) => Row): Plan {
  return { ...plan, [group]: groupRows(plan, group).map((r, i) => (i === index ? change(r) : r)) };
}

/** A row's action as its badge reads. */
export function actionBadge(action: string): string {
  if (action.startsWith('skip')) return 'already set';
  return action === 'fill_graduation_year' ? 'fill' : action;
}

/** The verification badge of a row, if any. */
export function verifyBadge(row: Row): { text: string; title: string } | null {
  if (isSkip(row) || !('extracted' in row)) return null;
  const e = (row as PlanItem).extracted;
  if (e.verified === false) {
    const reason = typeof e.verification_reason === 'string' && e.verification_reason ? e.verification_reason : '';
    return { text: 'unverified · not in résumé', title: reason || 'Not found in your résumé text — please verify' };
  }
  if (e.source === 'ai_fallback') return { text: 'AI · verify', title: 'Extracted by AI — please verify it\'s correct' };
  return null;
}

/** "current_job_title" → "Current Job Title". */
export const fieldLabel = (field: string) =>
  field
    .split('_')
    .filter(Boolean)
    .map((w) => w[0].toUpperCase() + w.slice(1))
    .join(' ');

/** Warnings about the AI's rate limit ("rate" then "limit", at most one character between). */
export const isRateLimitWarning = (w: string) => /rate.?limit/i.test(w);

// ------------------------------------------------------------------ reading

export const READ_TIMEOUT_MS = 180_000;

/** The reading bar in per cent after `ms` of reading. */
export const readingPercent = (ms: number) => Math.min(92, 92 * (1 - Math.exp(-ms / 22_000)));

export function elapsedText(ms: number): string {
  const s = Math.floor(ms / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')} elapsed`;
}

export const readingMessage = (ms: number) =>
  ms >= 90_000 ? 'Still reading — long résumés can take a few minutes' : 'Reading your résumé — this usually takes 30–90 seconds';

// ------------------------------------------------------------------ dates

/**
 * A plan date as abbreviated month and year. The text is read as a local
 * calendar date, so "2019-02-01" is February wherever the user lives.
 */
export function formatPlanDate(value: unknown): string {
  if (typeof value !== 'string' || value.trim() === '') return '';
  const m = /^(\d{4})-(\d{1,2})(?:-(\d{1,2}))?/.exec(value.trim());
  if (!m) return value;
  const month = Number(m[2]);
  if (month < 1 || month > 12) return value;
  const date = new Date(Number(m[1]), month - 1, m[3] ? Number(m[3]) : 1);
  return date.toLocaleDateString('en-US', { month: 'short', year: 'numeric' });
}

/** "<start> – <end>" of a work item; "Present" when it is current. */
export function workDates(e: Record<string, unknown>): string {
  const start = formatPlanDate(e.start_date);
  const end = e.is_current === true ? 'Present' : formatPlanDate(e.end_date);
  return start || end ? `${start} – ${end}` : '';
}

// ------------------------------------------------------------------ result

export interface ApplyResult {
  profile_fields_filled: number;
  skills_added: number;
  work_added: number;
  education_added: number;
  certifications_added: number;
  projects_added: number;
  skipped: number;
  qa_seeded: number;
  qa_must_confirm: number;
  profile_missing: string[];
  profile_percent: number;
}

export function readApplyResult(raw: unknown): ApplyResult {
  const r = asObject(raw) ?? {};
  return {
    profile_fields_filled: num(r.profile_fields_filled),
    skills_added: num(r.skills_added),
    work_added: num(r.work_added),
    education_added: num(r.education_added),
    certifications_added: num(r.certifications_added),
    projects_added: num(r.projects_added),
    skipped: num(r.skipped),
    qa_seeded: num(r.qa_seeded),
    qa_must_confirm: num(r.qa_must_confirm),
    profile_missing: Array.isArray(r.profile_missing) ? r.profile_missing.filter((x): x is string => typeof x === 'string') : [],
    profile_percent: num(r.profile_percent),
  };
}

/** "Added 2 skills, 1 work entry." or "No new items were added.", then the skipped count. */
export function addedText(r: ApplyResult): string {
  const parts = [
    r.profile_fields_filled && countOf(r.profile_fields_filled, 'profile field', 'profile fields'),
    r.skills_added && countOf(r.skills_added, 'skill', 'skills'),
    r.work_added && countOf(r.work_added, 'work entry', 'work entries'),
    r.education_added && countOf(r.education_added, 'education entry', 'education entries'),
    r.certifications_added && countOf(r.certifications_added, 'certification', 'certifications'),
    r.projects_added && countOf(r.projects_added, 'project', 'projects'),
  ].filter(Boolean);
  const added = parts.length ? `Added ${parts.join(', ')}.` : 'No new items were added.';
  return r.skipped > 0 ? `${added} Skipped ${r.skipped} already-set or duplicate.` : added;
}

/** The seeded-answers sentence around its "Answers tab" link, or null. */
export function seededText(r: ApplyResult): { before: string; after: string } | null {
  if (r.qa_seeded <= 0) return null;
  return {
    before: ` Seeded ${countOf(r.qa_seeded, 'starter question', 'starter questions')} for your profession on the `,
    after: r.qa_must_confirm > 0 ? ` (${r.qa_must_confirm} to confirm).` : '.',
  };
}

const MISSING_LABEL_SECTIONS: Readonly<Record<string, string>> = {
  'Personal info': 'personal',
  Resume: 'resume',
  'Work history': 'work_history',
  Profession: 'profession',
  'Required application questions': 'sensitive',
  Education: 'education',
  'Professional summary': 'professional_summary',
  'Application preferences': 'preferences_reviewed',
};

/** The tab a missing-section label leads to, or null for a label without a link. */
export function missingLabelTab(label: string): BackgroundTab | null {
  return Object.hasOwn(MISSING_LABEL_SECTIONS, label) ? sectionTab(MISSING_LABEL_SECTIONS[label]) : null;
}

// ------------------------------------------------------------------ steps

export type Phase = 'starting' | 'reading' | 'no-resume' | 'missing' | 'read-failure' | 'list-failure' | 'review' | 'result';

export interface PhaseInput {
  plan: Plan | null;
  result: ApplyResult | null;
  reading: boolean;
  readErrorStatus: number | null;
  resumesLoaded: boolean;
  /** The résumé list could not be read, so no read was started. */
  resumesFailed: boolean;
  resumeCount: number;
}

/** Which step the dialog shows. */
export function dialogPhase(s: PhaseInput): Phase {
  if (s.reading) return 'reading';
  if (s.result) return 'result';
  if (s.plan) return 'review';
  if ((s.resumesLoaded && s.resumeCount === 0) || s.readErrorStatus === 400) return 'no-resume';
  if (s.readErrorStatus === 404) return 'missing';
  if (s.readErrorStatus !== null) return 'read-failure';
  if (s.resumesFailed) return 'list-failure';
  return 'starting';
}
