import { describe, expect, it } from 'vitest';
import { BOARD_TABLE, type BoardRecord, type LimitsRecord } from '../../shared/domain/boards';
import type { ChecklistStepId } from '../../shared/domain/checklist';
import { checklistDone } from '../../shared/domain/checklist';
import { readCompleteness, type CompletenessReport } from '../../shared/domain/profile';
import { checklistRows, headline, startableBoard } from './checklistRows';

const boards = (over: Record<string, Partial<BoardRecord>> = {}): BoardRecord[] =>
  BOARD_TABLE.map(({ slug, name, tier }) => ({
    slug,
    name,
    tier,
    status: 'inactive',
    authenticated: false,
    dailyLimitReached: false,
    ...over[slug],
  }));

function report(ready: boolean, complete: string[], labels: string[] = []): CompletenessReport {
  const sections = Object.fromEntries(
    ['personal', 'resume', 'work_history', 'profession', 'sensitive'].map((k) => [k, { status: complete.includes(k) ? 'complete' : 'missing' }]),
  );
  return readCompleteness({ success: true, report: { ready, blocking: [], blocking_labels: labels, sections } })!;
}
const ALL = ['personal', 'resume', 'work_history', 'profession', 'sensitive'];

describe('checklist steps', () => {
  it.each<[string, CompletenessReport | null, BoardRecord[], number, ChecklistStepId[], string[]?]>([
    ['a brand-new user', null, boards(), 0, []],
    ['profile done, a board signed in', report(false, ['personal', 'resume', 'work_history', 'profession']), boards({ dice: { authenticated: true } }), 0, ['profile', 'platforms']],
    ['a running board counts as signed in and as a first run', report(true, ALL), boards({ dice: { status: 'active' } }), 0, ['profile', 'platforms', 'questions', 'first-run']],
    ['applications on record', report(true, ['sensitive']), boards(), 3, ['questions', 'first-run']],
    ['a board whose session expired is not a pick', report(false, []), boards({ dice: { authenticated: true } }), 0, [], ['dice']],
  ])('%s', (_name, r, b, total, doneIds, expired = []) => {
    const done = checklistDone(r, b, total, new Set(expired));
    expect((Object.keys(done) as ChecklistStepId[]).filter((k) => done[k])).toEqual(doneIds);
  });
});

describe('the rows', () => {
  const dice = boards({ dice: { authenticated: true } })[1];
  const done = (ids: ChecklistStepId[]) =>
    Object.fromEntries((['profile', 'platforms', 'questions', 'first-run'] as const).map((id) => [id, ids.includes(id)])) as Record<
      ChecklistStepId,
      boolean
    >;

  it.each<[string, ChecklistStepId[], boolean, boolean, BoardRecord | null, string[], boolean]>([
    ['nothing done', [], false, false, null, ['Start now', 'Not started', 'Not started', 'Finish the steps above first'], false],
    ['the first two done', ['profile', 'platforms'], false, false, null, ['Done', 'Done', 'Start now', 'Finish the steps above first'], false],
    ['three done, report not ready', ['profile', 'platforms', 'questions'], false, false, dice, ['Done', 'Done', 'Done', 'Finish the steps above first'], false],
    ['three done, ready, a board to start', ['profile', 'platforms', 'questions'], true, false, dice, ['Done', 'Done', 'Done', 'Start now'], true],
    ['three done, ready, no board to start', ['profile', 'platforms', 'questions'], true, false, null, ['Done', 'Done', 'Done', 'No platform ready right now'], false],
    ['a board running', ['profile', 'platforms', 'questions', 'first-run'], true, true, null, ['Done', 'Done', 'Done', 'Running now'], false],
    ['all done, nothing running', ['profile', 'platforms', 'questions', 'first-run'], true, false, null, ['Done', 'Done', 'Done', 'Done'], false],
  ])('%s', (_name, ids, reportReady, anyActive, startable, sides, canStart) => {
    const rows = checklistRows({ done: done(ids), reportReady, anyActive, startable });
    expect(rows.map((r) => r.side)).toEqual(sides);
    expect(rows[3].canStart).toBe(canStart);
  });

  it('marks the first undone step active and the rest pending', () => {
    expect(checklistRows({ done: done(['platforms']), reportReady: false, anyActive: false, startable: null }).map((r) => r.state)).toEqual([
      'active',
      'done',
      'pending',
      'pending',
    ]);
  });
});

describe('the board a first run starts on', () => {
  const limits = (over: Record<string, Partial<LimitsRecord>> = {}) => (slug: string) =>
    ({ default: 10, override: null, effective: 10, applied_today: 0, risk_tip: '', risk_warning_acknowledged: false, ...over[slug] }) as LimitsRecord;
  const signed = boards({ indeed: { authenticated: true }, dice: { authenticated: true }, linkedin: { authenticated: true } });

  it.each<[string, CompletenessReport | null, Set<string>, ReturnType<typeof limits>, string | null]>([
    ['the first signed-in board', report(true, ALL), new Set(), limits(), 'indeed'],
    ['not while the profile is not ready', report(false, ALL), new Set(), limits(), null],
    ['an expired session is skipped', report(true, ALL), new Set(['indeed']), limits(), 'dice'],
    ['a board at its cap is skipped', report(true, ALL), new Set(), limits({ indeed: { applied_today: 10 }, dice: { applied_today: 12 } }), 'linkedin'],
  ])('%s', (_name, r, expired, lim, slug) => {
    expect(startableBoard(signed, r, expired, lim)?.slug ?? null).toBe(slug);
  });

  it('a board the backend marks at its daily limit is skipped', () => {
    const b = boards({ indeed: { authenticated: true, dailyLimitReached: true }, dice: { authenticated: true } });
    expect(startableBoard(b, report(true, ALL), new Set(), () => null)?.slug).toBe('dice');
  });
});

describe('the headline', () => {
  it.each<[string, ChecklistStepId[], CompletenessReport | null, string, string]>([
    ['set', ['profile', 'platforms', 'questions', 'first-run'], report(true, ALL), "You're set.", 'Your first run is under way. Watch it on the Dashboard whenever you like.'],
    ['almost', ['profile', 'platforms', 'questions'], report(false, ALL, ['Resume', 'Phone']), '3 of 4 done.', 'Almost there — your profile still needs: Resume, Phone.'],
    ['one left', ['profile', 'platforms', 'questions'], report(true, ALL), '3 of 4 done.', 'One more thing and the bot can start working.'],
    ['early on', ['platforms'], null, '1 of 4 done.', 'Finish these and the bot can start working on its own.'],
  ])('%s', (_name, ids, r, title, text) => {
    const done = Object.fromEntries((['profile', 'platforms', 'questions', 'first-run'] as const).map((id) => [id, ids.includes(id)])) as Record<
      ChecklistStepId,
      boolean
    >;
    expect(headline(done, r)).toMatchObject({ title, text });
  });
});
