import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  actionBadge,
  addedText,
  countToApply,
  dialogPhase,
  elapsedText,
  fieldLabel,
  formatPlanDate,
  isRateLimitWarning,
  missingLabelTab,
  preparePlan,
  readApplyResult,
  readingMessage,
  readingPercent,
  seededText,
  selectRows,
  verifyBadge,
  workDates,
  type PhaseInput,
} from './plan';

const item = (action: string, selected = true, extra: Record<string, unknown> = {}) => ({ extracted: extra, action, selected });

describe('a plan as it arrives', () => {
  it.each<[string, string, boolean, boolean]>([
    ['phone', 'fill', true, false],
    ['city', 'fill', true, false],
    ['location', 'fill', true, false],
    ['phone', 'update', true, true],
    ['first_name', 'fill', true, true],
    ['first_name', 'fill', false, false],
  ])('a %s diff with action %s sent selected=%s starts selected=%s', (field, action, sent, selected) => {
    const plan = preparePlan({ plan_id: 'p', profile_diffs: [{ field, action, selected: sent, new_value: 'x' }] });
    expect(plan!.profile_diffs[0].selected).toBe(selected);
  });

  it('counts selected items that are not skipped, over every group', () => {
    const plan = preparePlan({
      plan_id: 'p',
      profile_diffs: [{ field: 'email', action: 'skip_same', selected: true }],
      skills: [item('add'), item('skip_duplicate', false), item('add', false)],
      work: [item('add')],
      projects: 'nonsense',
    })!;
    expect(countToApply(plan)).toBe(2);
    expect(plan.projects).toEqual([]);
    const none = selectRows(plan, ['profile_diffs', 'skills', 'work'], false);
    expect(countToApply(none)).toBe(0);
    // Skipped rows are not selectable, so "Select all" leaves them.
    expect(selectRows(none, ['skills'], true).skills.map((r) => r.selected)).toEqual([true, false, true]);
  });

  it.each([
    ['skip_duplicate', 'already set'],
    ['skip', 'already set'],
    ['fill_graduation_year', 'fill'],
    ['add', 'add'],
  ])('action %s reads %s', (action, badge) => {
    expect(actionBadge(action)).toBe(badge);
  });

  it.each<[string, Record<string, unknown>, string, string | null]>([
    ['unverified with a reason', { verified: false, verification_reason: 'No issuer' }, 'add', 'No issuer'],
    ['unverified without a reason', { verified: false }, 'add', 'Not found in your résumé text — please verify'],
    ['AI fallback', { source: 'ai_fallback' }, 'add', "Extracted by AI — please verify it's correct"],
    ['unverified beats AI fallback', { verified: false, source: 'ai_fallback', verification_reason: 'r' }, 'add', 'r'],
    ['skipped rows carry none', { verified: false }, 'skip_duplicate', null],
  ])('badge: %s', (_name, extracted, action, title) => {
    expect(verifyBadge(item(action, true, extracted))?.title ?? null).toBe(title);
  });

  it.each([
    ['AI rate limit reached', true],
    ['Rate-limit hit', true],
    ['RATELIMIT', true],
    ['rate  limit', false],
    ['the rating is limited', false],
  ])('warning %j is a rate-limit warning: %s', (w, yes) => {
    expect(isRateLimitWarning(w)).toBe(yes);
  });

  it('labels profile fields', () => {
    expect(fieldLabel('current_job_title')).toBe('Current Job Title');
  });
});

describe('dates of a plan', () => {
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each([
    ['2019-02-01', 'Feb 2019'],
    ['2019-02', 'Feb 2019'],
    ['2019-12-31', 'Dec 2019'],
    ['2019-13', '2019-13'],
    ['Spring 2019', 'Spring 2019'],
    ['', ''],
  ])('%j reads as %j west of Greenwich too', (text, shown) => {
    vi.stubEnv('TZ', 'America/Los_Angeles');
    expect(formatPlanDate(text)).toBe(shown);
  });

  it('shows "Present" for a current role', () => {
    expect(workDates({ start_date: '2020-03-01', end_date: '2021-01-01', is_current: true })).toBe('Mar 2020 – Present');
    expect(workDates({ start_date: '2020-03-01', end_date: '2021-01-01' })).toBe('Mar 2020 – Jan 2021');
  });
});

describe('reading', () => {
  it.each([
    [0, 0],
    [22_000, 92 * (1 - Math.exp(-1))],
    [10 * 60_000, 92],
  ])('after %i ms the bar stands at %f', (ms, percent) => {
    expect(readingPercent(ms)).toBeCloseTo(percent, 6);
  });

  it.each([
    [0, '0:00 elapsed'],
    [9_750, '0:09 elapsed'],
    [61_000, '1:01 elapsed'],
  ])('%i ms: %s', (ms, text) => {
    expect(elapsedText(ms)).toBe(text);
  });

  it('changes its message at 90 seconds', () => {
    expect(readingMessage(89_999)).toMatch(/^Reading your résumé/);
    expect(readingMessage(90_000)).toMatch(/^Still reading/);
  });

  const base: PhaseInput = { plan: null, result: null, reading: false, readErrorStatus: null, resumesLoaded: true, resumesFailed: false, resumeCount: 1 };
  it.each<[string, Partial<PhaseInput>, string]>([
    ['list still loading', { resumesLoaded: false }, 'starting'],
    ['list failed to load', { resumesLoaded: false, resumesFailed: true }, 'list-failure'],
    ['list failed, then a picked file failed to read', { resumesLoaded: false, resumesFailed: true, readErrorStatus: 500 }, 'read-failure'],
    ['no résumé saved', { resumeCount: 0 }, 'no-resume'],
    ['preview answered 400', { readErrorStatus: 400 }, 'no-resume'],
    ['preview answered 404', { readErrorStatus: 404 }, 'missing'],
    ['preview timed out', { readErrorStatus: 0 }, 'read-failure'],
    ['reading', { reading: true, readErrorStatus: 500 }, 'reading'],
    ['a plan', { plan: preparePlan({}) }, 'review'],
    ['a result', { plan: preparePlan({}), result: readApplyResult({}) }, 'result'],
  ])('%s: %s', (_name, patch, phase) => {
    expect(dialogPhase({ ...base, ...patch })).toBe(phase);
  });
});

describe('the result', () => {
  it.each<[Record<string, unknown>, string]>([
    [{}, 'No new items were added.'],
    [{ skipped: 2 }, 'No new items were added. Skipped 2 already-set or duplicate.'],
    [{ profile_fields_filled: 1, work_added: 2 }, 'Added 1 profile field, 2 work entries.'],
    [
      { profile_fields_filled: 2, skills_added: 1, work_added: 1, education_added: 2, certifications_added: 1, projects_added: 3 },
      'Added 2 profile fields, 1 skill, 1 work entry, 2 education entries, 1 certification, 3 projects.',
    ],
  ])('%j: %s', (raw, text) => {
    expect(addedText(readApplyResult(raw))).toBe(text);
  });

  it.each<[Record<string, unknown>, ReturnType<typeof seededText>]>([
    [{ qa_seeded: 0 }, null],
    [{ qa_seeded: 1 }, { before: ' Seeded 1 starter question for your profession on the ', after: '.' }],
    [{ qa_seeded: 4, qa_must_confirm: 1 }, { before: ' Seeded 4 starter questions for your profession on the ', after: ' (1 to confirm).' }],
  ])('seeded %j', (raw, text) => {
    expect(seededText(readApplyResult(raw))).toEqual(text);
  });

  it.each([
    ['Work history', 'experience'],
    ['Required application questions', 'preferences'],
    ['Professional summary', 'profile'],
    ['Resume', 'resume'],
    ['Cover letter', null],
  ])('missing %j links to %j', (label, tab) => {
    expect(missingLabelTab(label)).toBe(tab);
  });
});
