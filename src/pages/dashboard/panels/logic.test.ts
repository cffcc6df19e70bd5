import { describe, expect, it } from 'vitest';
import {
  answerCheckText,
  botChallengeText,
  costLine,
  exampleText,
  memoryBanner,
  moreText,
  panelHeading,
  readCapacity,
  readHidden,
  readMissingInfo,
  retriedText,
  shownMissingInfo,
} from './logic';
import type { ReadView } from '../../../shared/query/reads';

const on: ReadView<boolean> = { state: 'ready', data: true };
const off: ReadView<boolean> = { state: 'ready', data: false };
const item = (key: string, count: number, extra: Record<string, unknown> = {}) => ({ key, label: key, count, ...extra });
const info = (items: unknown[], gaps: unknown[] = []) => readMissingInfo({ items, profile_gaps: gaps });

describe('missing info: what shows', () => {
  it.each<[string, ReturnType<typeof info>, Record<string, number>, string[], string[]]>([
    ['nothing hidden', info([item('salary', 3)]), {}, ['salary'], []],
    ['hidden at 3, still 3', info([item('salary', 3)]), { salary: 3 }, [], []],
    ['hidden at 3, now 4: back, it costs more', info([item('salary', 4)]), { salary: 3 }, ['salary'], []],
    ['hidden at 5, down to 2', info([item('salary', 2)]), { salary: 5 }, [], []],
    ['an item that costs nothing', info([item('salary', 0)]), {}, [], []],
    ['a gap', info([], [{ key: 'phone', label: 'Phone' }]), {}, [], ['phone']],
    ['a hidden gap', info([], [{ key: 'phone' }]), { 'gap:phone': 1 }, [], []],
    ['a gap that is also an item shows as the item', info([item('phone', 2)], [{ key: 'phone' }]), {}, ['phone'], []],
    ['hiding an item does not hide the gap of another key', info([item('a', 1)], [{ key: 'b' }]), { a: 1 }, [], ['b']],
  ])('%s', (_name, report, hidden, items, gaps) => {
    const shown = shownMissingInfo(report, hidden);
    expect(shown.items.map((i) => i.key)).toEqual(items);
    expect(shown.gaps.map((g) => g.key)).toEqual(gaps);
  });

  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"salary":3,"gap:phone":1,"odd":"x"}', { salary: 3, 'gap:phone': 1 }],
  ])('stored hidden items %j read as %j', (raw, hidden) => {
    expect(readHidden(raw)).toEqual(hidden);
  });

  it('reads the report: retryable unless false, the total summed when absent, keyless entries dropped', () => {
    const r = readMissingInfo({
      items: [item('a', 2, { retryable: false, fix_tab: 'preferences', fix_where: 'Preferences' }), item('b', 3), { label: 'no key', count: 9 }],
      profile_gaps: 'none',
    });
    expect(r.items.map((i) => [i.key, i.retryable, i.fixTab])).toEqual([
      ['a', false, 'preferences'],
      ['b', true, null],
    ]);
    expect(r.total).toBe(5);
    expect(r.gaps).toEqual([]);
    expect(readMissingInfo({ items: [item('a', 2)], total: 40 }).total).toBe(40);
  });
});

describe('missing info: texts', () => {
  it.each<[string, ReturnType<typeof info>, string]>([
    ['one application', info([item('a', 1)]), '1 application failed on something only you can give'],
    ['summed over shown items', info([item('a', 2), item('b', 3)]), '5 applications failed on something only you can give'],
    ['one gap only', info([], [{ key: 'x' }]), 'Applications will fail without this'],
    ['gaps only', info([], [{ key: 'x' }, { key: 'y' }]), 'Applications will fail without these'],
  ])('%s', (_name, report, title) => {
    expect(panelHeading(shownMissingInfo(report, {})).title).toBe(title);
  });

  it('names boards and examples by the board table (an unknown example board by its slug as written), and counts the rest', () => {
    const [i] = info([
      item('salary', 5, {
        platforms: ['linkedin', 'ziprecruiter', 'monster'],
        examples: [
          { title: 'Data Engineer', company: 'Acme', platform: 'indeed', url: 'https://x.example/1' },
          { title: '', company: '  ', platform: 'monster' },
          { title: 'SRE', company: 'Blue', platform: '' },
        ],
      }),
    ]).items;
    expect(costLine(i)).toBe('cost 5 applications · LinkedIn, ZipRecruiter, Monster');
    expect(i.examples.map(exampleText)).toEqual([
      { link: 'Data Engineer at Acme', board: ' (Indeed)' },
      { link: 'Untitled job', board: ' (monster)' },
      { link: 'SRE at Blue', board: '' },
    ]);
    expect(moreText(i)).toBe(' and 2 more');
    expect(costLine(info([item('a', 1)]).items[0])).toBe('cost 1 application');
  });

  it.each([
    [{ message: 'Queued 3 for the next run.', requeued: 3 }, 'Queued 3 for the next run.'],
    [{ requeued: 1 }, 'Queued 1 application to retry on the next run'],
    [{ requeued: 4, message: '' }, 'Queued 4 applications to retry on the next run'],
    [null, 'Queued 0 applications to retry on the next run'],
  ])('retry answer %j: %s', (answer, text) => {
    expect(retriedText(answer)).toBe(text);
  });
});

describe('banner and panel visibility', () => {
  it.each<[string, number, number, string | null]>([
    ['nothing flagged', 0, 0, null],
    ['wrong and check', 2, 1, 'The AI looked over what the bot typed into forms: 2 may be wrong for you, 1 worth a look. Fix one once and every later form uses the fix.'],
    ['only worth a look', 0, 1, 'The AI looked over what the bot typed into forms: 1 worth a look. Fix one once and every later form uses the fix.'],
  ])('answer check, %s', (_name, wrong, check, text) => {
    expect(answerCheckText(wrong, check)?.text ?? null).toBe(text);
  });

  it.each<[string, unknown, number, string | null, string | null]>([
    ['no capacity data', undefined, 2, null, null],
    ['3 by memory below a tier cap of 5, 3 running: memory wins', { max_contexts: 3, tier_cap: 5, limited_by: 'memory', available_gb: 3.4 }, 3, 'memory', 'Your machine has 3.4 GB free and each browser needs about 1.2 GB.'],
    ['memory named but not below the tier cap, 1 of 3 running', { max_contexts: 3, tier_cap: 3, limited_by: 'memory' }, 1, null, null],
    ['at the limit', { max_contexts: 2, tier_cap: 2, limited_by: 'tier' }, 2, 'full', "You're at your limit of 2 platforms at once."],
    ['free memory unknown', { max_contexts: 1, tier_cap: 4, limited_by: 'memory' }, 0, 'memory', 'Your machine has ? GB free and each browser needs about 1.2 GB.'],
    ['no browser allowed at all is not "full"', { max_contexts: 0, tier_cap: 0 }, 0, null, null],
  ])('memory, %s', (_name, answer, running, kind, line) => {
    const shown = memoryBanner(readCapacity(answer), running);
    expect(shown?.kind ?? null).toBe(kind);
    if (line) expect(shown?.lines).toContain(line);
  });

  it.each<[string, unknown, ReadView<boolean>, string[] | null]>([
    ['nothing blocked', { platforms: [] }, off, null],
    ['a proxy is on', { platforms: ['indeed'] }, on, null],
    ['no answer', undefined, off, null],
    [
      'one board',
      { platforms: ['ziprecruiter'] },
      off,
      [
        'ZipRecruiter is being blocked by a Cloudflare check.',
        "We couldn't get past it, which usually means this device's IP has been flagged — a residential proxy fixes it, and only this site needs one (the rest keep working as-is).",
      ],
    ],
    [
      'two boards',
      { platforms: ['indeed', 'glassdoor'] },
      off,
      [
        'Indeed and Glassdoor are being blocked by a Cloudflare check.',
        "We couldn't get past it, which usually means this device's IP has been flagged — a residential proxy fixes it, and only these sites need one (the rest keep working as-is).",
      ],
    ],
  ])('bot check, %s', (_name, answer, proxyOn, lines) => {
    expect(botChallengeText(answer, proxyOn)).toEqual(lines);
  });

  // A proxy is advised only when the settings were read and it is off; unread, the banner names the boards alone.
  const proxies: [string, ReadView<boolean>][] = [
    ['loading', { state: 'loading' }],
    ['failed', { state: 'failed', error: new Error('locked'), retry: () => {} }],
    ['on', on],
    ['off', off],
  ];
  it.each(proxies.flatMap(([p, view]) => [0, 1, 2].map((n) => [`${n} blocked, proxy ${p}`, n, view] as const)))(
    'bot check, %s',
    (_name, blocked, proxy) => {
      const lines = botChallengeText({ platforms: ['indeed', 'dice'].slice(0, blocked) }, proxy);
      const shown = blocked > 0 && !(proxy.state === 'ready' && proxy.data);
      expect(lines !== null).toBe(shown);
      const advised = lines?.some((l) => l.includes('proxy')) ?? false;
      expect(advised).toBe(shown && proxy.state === 'ready');
    },
  );

  it('names three blocked boards with commas and "and", every board by its display name', () => {
    expect(botChallengeText({ platforms: ['linkedin', 'careerbuilder', 'dice'] }, off)?.[0]).toBe(
      'LinkedIn, CareerBuilder and Dice are being blocked by a Cloudflare check.',
    );
  });
});
