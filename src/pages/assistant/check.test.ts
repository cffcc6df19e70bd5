import { describe, expect, it } from 'vitest';
import { readAnswerCheck } from '../../shared/domain/answerCheck';
import { resolveBody, showFigures, statusLine } from './check';
import { formatDay, formatWhen, utcDateStamp } from './format';
import { assistantTabPath, parseAssistantTab } from './tabs';

const FIX = ' Fix an answer once and every later form uses the fix.';
const localTime = new Date(2026, 0, 5, 15, 7).toISOString();

describe('status line', () => {
  it.each<[string, unknown, boolean, string]>([
    ['running without a total', { status: { running: true, total: 0 } }, true, 'Checking your answers…'],
    ['running with a total', { status: { running: true, total: 40, reviewed: 12 } }, true, 'Checking… 12 of 40 answers so far.'],
    ['running: pending is not added', { status: { running: true }, counts: { pending: 3 } }, true, 'Checking your answers…'],
    ['error wins over the last check', { status: { error: 'The model is unreachable.' }, counts: { last_reviewed_at: localTime } }, true, 'The model is unreachable.'],
    ['last check and pending', { counts: { last_reviewed_at: localTime, pending: 3 } }, true, 'Last checked Jan 5, 3:07 PM. 3 answers not checked yet.'],
    ['24-hour clock', { counts: { last_reviewed_at: localTime } }, false, 'Last checked Jan 5, 15:07.'],
    ['one pending answer alone', { counts: { pending: 1 } }, true, '1 answer not checked yet.'],
    ['a stored text that is no date', { counts: { last_reviewed_at: 'yesterday' } }, true, 'Last checked yesterday.'],
    ['nothing known', {}, true, 'It also runs by itself after your runs finish.'],
  ])('%s', (_name, answer, hour12, expected) => {
    expect(statusLine(readAnswerCheck(answer), hour12)).toBe(expected + FIX);
  });
});

describe('figures', () => {
  it.each([
    [{ wrong: 1 }, true],
    [{ check: 1 }, true],
    [{ pending: 1 }, true],
    [{ reviewed: 9 }, false],
  ])('%j shows them: %s', (counts, shown) => {
    expect(showFigures(readAnswerCheck({ counts }))).toBe(shown);
  });
});

describe('resolve body', () => {
  it.each([
    ['accept_suggestion', undefined, { action: 'accept_suggestion' }],
    ['keep', 'ignored', { action: 'keep' }],
    ['forget', undefined, { action: 'forget' }],
    ['edit', '  Eight years.  ', { action: 'edit', answer: 'Eight years.' }],
  ] as const)('%s', (action, answer, body) => {
    expect(resolveBody(action, answer)).toEqual(body);
  });
});

describe('dates', () => {
  it.each([
    ['2026-03-04T23:59:59.999Z', '2026-03-04'],
    ['2026-03-05T00:00:00.000Z', '2026-03-05'],
  ])('the UTC date stamp of %s', (now, stamp) => {
    expect(utcDateStamp(new Date(now))).toBe(stamp);
  });

  it.each<[string | null, string]>([
    [null, '—'],
    ['', '—'],
    ['not a date', 'not a date'],
    [new Date(2026, 0, 5, 12).toISOString(), 'Jan 5, 2026'],
  ])('day of %j', (value, text) => {
    expect(formatDay(value)).toBe(text);
  });

  it('keeps a stored time that is no date', () => {
    expect(formatWhen('soon', true)).toBe('soon');
  });
});

describe('tabs', () => {
  it.each([
    ['auto', 'auto', '/assistant'],
    ['review', 'review', '/assistant?tab=review'],
    ['helper', 'helper', '/assistant?tab=helper'],
    ['manual', 'auto', '/assistant'],
    [null, 'auto', '/assistant'],
  ])('?tab=%s opens %s', (value, tab, path) => {
    expect(parseAssistantTab(value)).toBe(tab);
    expect(assistantTabPath(parseAssistantTab(value))).toBe(path);
  });
});
