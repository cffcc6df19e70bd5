import { describe, expect, it } from 'vitest';
import { toApplicationRecord } from '../../shared/domain/jobs';
import { useFixedZone } from '../../shared/test/fixedZone';
import { boardView, cardDate, dropTarget, funnelBarWidth, moveToast, scrollEdges, showMore } from './board';
import { checkToast, nextInText, relativeTime, secondsToNext, stripLine, stripState } from './strip';

useFixedZone('Europe/Berlin');

const rec = (id: string, status: string, outcome: string | null, extra: Record<string, unknown> = {}) =>
  toApplicationRecord({ id, application_status: status, outcome, company: `Co ${id}`, job_title: 'Engineer', platform: 'indeed', ...extra })!;

describe('the board', () => {
  const list = [
    rec('1', 'completed', null),
    rec('2', 'completed', 'landed', { company: 'Acme' }),
    rec('3', 'completed', 'rejected', { platform: 'dice' }),
    rec('4', 'failed', 'offer'),
    rec('5', 'in_progress', null),
  ];

  it('holds completed applications only, each in its outcome column or Applied', () => {
    const v = boardView(list, '');
    expect(v.completed.map((r) => r.id)).toEqual(['1', '2', '3']);
    expect(Object.fromEntries(Object.entries(v.columns).map(([k, cards]) => [k, cards.map((r) => r.id)]))).toEqual({
      applied: ['1'],
      responded: [],
      interviewed: [],
      offer: [],
      landed: ['2'],
      rejected: ['3'],
    });
  });

  it('filters on company, title and platform but counts every completed application', () => {
    const v = boardView(list, '  DICE ');
    expect([v.shown, v.completed.length]).toEqual([1, 3]);
    expect(v.columns.rejected.map((r) => r.id)).toEqual(['3']);
  });

  it.each([
    [50, 120, { next: 50, left: 70 }],
    [100, 120, { next: 20, left: 20 }],
    [120, 120, null],
    [50, 30, null],
  ])('showing %d of %d offers %j', (shown, total, more) => {
    expect(showMore(shown, total)).toEqual(more);
  });

  it.each([
    ['a landed card onto Applied', '2', 'applied', 'Moved back to Applied'],
    ['an applied card onto Interviewing', '1', 'interviewed', 'Moved to Interviewing'],
    ['a card onto its own column', '3', 'rejected', null],
    ['a card that is not in the list', '9', 'offer', null],
    ['nothing dragged', null, 'offer', null],
  ] as const)('dropping %s', (_label, id, stage, toast) => {
    const target = dropTarget(list, id, stage);
    expect(target ? moveToast(target) : null).toBe(toast);
    if (target) expect(target.outcome).toBe(stage === 'applied' ? null : stage);
  });

  it.each([
    [0, 0, 0],
    [0, 10, 6],
    [1, 100, 6],
    [50, 100, 50],
    [100, 100, 100],
  ])('a funnel bar for %d of %d is %d per cent wide', (count, first, width) => {
    expect(funnelBarWidth(count, first)).toBe(width);
  });

  it.each([
    [0, 500, 1000, { left: false, right: true }],
    [1, 500, 1000, { left: false, right: true }],
    [2, 500, 1000, { left: true, right: true }],
    [499, 500, 1000, { left: true, right: false }],
    [0, 1000, 1000, { left: false, right: false }],
  ])('at offset %d it can scroll %j', (offset, visible, content, edges) => {
    expect(scrollEdges(offset, visible, content)).toEqual(edges);
  });

  it('dates a card by month and day, reading a blank as "T", and leaves out what does not parse', () => {
    expect(cardDate('2026-05-09 14:03:22', 'en-US')).toBe('May 9');
    expect(cardDate('soon', 'en-US')).toBe('');
  });
});

describe('the job-replies strip', () => {
  const NOW = new Date('2026-05-09T12:00:00Z');
  const ago = (s: number) => new Date(NOW.getTime() - s * 1000).toISOString();

  it.each([
    [false, '', 'off'],
    [true, '', 'green'],
    [true, 'Please SIGN IN AGAIN to Gmail', 'red'],
    [true, "Access wasn't allowed", 'red'],
    [true, 'Access wasn’t allowed', 'red'],
    [true, 'Connect Gmail first', 'red'],
    [true, 'Tick it in the consent screen', 'red'],
    [true, 'Timed out reaching the mail server', 'amber'],
    [false, 'Sign in again', 'off'],
  ] as const)('reading %s with error %j is %s', (on, error, state) => {
    expect(stripState(on, error)).toBe(state);
  });

  it.each([
    [null, 'not yet'],
    ['garbage', 'not yet'],
    [ago(44), 'just now'],
    [ago(45), '1 min ago'],
    [ago(59 * 60 + 29), '59 min ago'],
    [ago(59 * 60 + 31), '1 h ago'],
    [ago(23 * 3600 + 29 * 60), '23 h ago'],
    [ago(25 * 3600), '5/8/2026'],
  ])('says %j was %s', (when, text) => {
    expect(relativeTime(when, NOW, 'en-US')).toBe(text);
  });

  it.each([
    [ago(0), 60, '60 s'],
    [ago(50.4), 10, '10 s'],
    [ago(51), 9, 'a moment'],
    [ago(300), 0, 'a moment'],
  ])('after a check at %s the next is in %d seconds (%s)', (when, seconds, text) => {
    expect(secondsToNext(when, NOW)).toBe(seconds);
    expect(nextInText(seconds)).toBe(text);
  });

  it('builds the line from what is known', () => {
    const facts = { email: 'me@example.com', checking: false, lastCheck: ago(5), lastError: '', moved: 1, counts: { rejected: 2, interview: 0, offer: 1 } };
    expect(stripLine(facts, NOW)).toBe('me@example.com · last check just now · next in 55 s · 1 card moved this month · found 2 rejected, 1 offer');
    expect(stripLine({ ...facts, email: '', checking: true, moved: 0, counts: {} }, NOW)).toBe('checking now…');
    expect(stripLine({ ...facts, email: '', lastError: 'Timed out', moved: 3, counts: {} }, NOW)).toBe('last check just now · 3 cards moved this month');
  });

  it.each([
    [{ success: true, read: 1, moved: 2 }, 'success', 'Checked: 1 new email, 2 cards moved.'],
    [{ success: true }, 'success', 'Checked: 0 new emails, 0 cards moved.'],
    [{ success: false, message: 'Reading is off' }, 'error', 'Reading is off'],
    [{ success: false }, 'error', 'The check failed.'],
  ])('toasts %j', (result, type, text) => {
    expect(checkToast(result)).toEqual({ type, text });
  });
});
