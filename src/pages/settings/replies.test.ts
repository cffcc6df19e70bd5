import { describe, expect, it } from 'vitest';
import { parseInboxSettings, parseInboxStatus } from '../../shared/domain/inbox';
import { changedFields, rebase } from '../../shared/components/draft';
import { checkedText, MAIL_FILTER, repliesFromRead, statusTexts } from './replies';

const read = (patch: Record<string, unknown> = {}) =>
  parseInboxSettings({ enabled: false, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Jobs', ...patch });

describe('the job-replies form and a new read', () => {
  it.each([
    ['an edited address', { email: 'new@yahoo.com' }],
    ['reading switched on', { enabled: true }],
    ['a typed password only', { password: 'abcd efgh' }],
  ])('keeps %s when the settings are read again, and takes the rest of the read', (_name, edit) => {
    const base = repliesFromRead(read());
    const edited = { ...base, ...edit };
    expect(changedFields(base, edited)).toEqual(Object.keys(edit));
    expect(rebase(base, edited, repliesFromRead(read({ label: 'Other' })))).toEqual({ ...edited, label: 'Other' });
  });
});

describe('the reading status', () => {
  const status = (patch: Record<string, unknown>) =>
    parseInboxStatus({ last_check: null, counts: {}, moved: 0, unmatched: [], ...patch });

  it.each([
    [{}, { lastCheck: 'Last check: not yet.', moved: '', seen: '' }],
    [{ last_check: 'yesterday-ish' }, { lastCheck: 'Last check: yesterday-ish.' }],
    [{ moved: 1 }, { moved: '1 job moved in the last 30 days. ' }],
    [{ moved: 4 }, { moved: '4 jobs moved in the last 30 days. ' }],
    [{ counts: { rejected: 3, interview: 1, offer: 0, received: 12, unknown: 2, ghosted: 5 } },
      { seen: 'Seen: 3 rejections, 1 interview invites, 12 confirmations, 5 ghosted.' }],
  ])('%j', (patch, expected) => {
    expect(statusTexts(status(patch), true)).toMatchObject(expected);
  });

  it('names the local time of the last check', () => {
    expect(statusTexts(status({ last_check: '2026-05-02T14:12:00Z' }), false).lastCheck).toMatch(/^Last check: .*2026.*\d\d:\d\d\.$/);
  });

  it('lists the first 8 unmatched messages and counts them all', () => {
    const unmatched = Array.from({ length: 10 }, (_, i) => ({
      id: i, category: i === 0 ? 'rejected' : 'other', subject: i === 1 ? '' : `Subject ${i}`, sender_domain: 'lever.co',
    }));
    const texts = statusTexts(status({ unmatched }), true);
    expect(texts.unmatchedTitle).toBe('Not matched to a job (10)');
    expect(texts.unmatched).toHaveLength(8);
    expect(texts.unmatched.slice(0, 2)).toEqual(['rejections: Subject 0 · lever.co', 'other: (no subject) · lever.co']);
  });

  it.each([
    [0, 0, 'Checked: 0 new emails, 0 jobs moved.'],
    [1, 1, 'Checked: 1 new email, 1 job moved.'],
    [3, 2, 'Checked: 3 new emails, 2 jobs moved.'],
  ])('check now: %i read, %i moved', (r, m, text) => {
    expect(checkedText(r, m)).toBe(text);
  });
});

describe('the mail filter', () => {
  it('names 25 senders and the four subjects', () => {
    const from = /^from:\((.*)\) OR subject:\((.*)\)$/.exec(MAIL_FILTER);
    expect(from?.[1].split(' OR ')).toHaveLength(25);
    expect(from?.[2]).toBe('"your application" OR "application received" OR "thank you for applying" OR interview');
  });
});
