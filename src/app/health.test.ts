import { describe, expect, it } from 'vitest';
import { readPlatformHealth, type PlatformHealthEntry } from '../shared/domain/polls';
import { healthBanners, healthDismissalKey } from './health';

const entry = (over: Partial<PlatformHealthEntry> = {}): PlatformHealthEntry => ({
  platform: 'linkedin',
  status: 'degraded',
  updated_at: '2026-05-01T10:00:00Z',
  ...over,
});

describe('the health feed', () => {
  it.each<[string, unknown, string[]]>([
    ['not an object', 'down', []],
    ['no platforms list', { platforms: 'linkedin' }, []],
    [
      'entries without a text platform or a known status are dropped',
      {
        platforms: [
          { platform: 'dice', status: 'paused' },
          { platform: 7, status: 'paused' },
          { platform: 'indeed', status: 'broken' },
          null,
          { platform: 'linkedin', status: 'ok' },
        ],
      },
      ['dice', 'linkedin'],
    ],
  ])('%s', (_name, body, platforms) => {
    expect(readPlatformHealth(body).map((e) => e.platform)).toEqual(platforms);
  });
});

describe('health banners', () => {
  const shown = (entries: PlatformHealthEntry[], dismissed: string[] = []) =>
    healthBanners(entries, (k) => dismissed.includes(k), true);

  it.each<[string, PlatformHealthEntry, object | null]>([
    ['ok never shows', entry({ status: 'ok', message: 'All good' }), null],
    [
      'degraded: clay, its own text',
      entry(),
      { board: 'LinkedIn', state: 'Degraded', tone: 'clay', text: 'Some applies may fail on this platform — others are unaffected.', eta: null },
    ],
    [
      'paused: amber, the feed message wins',
      entry({ platform: 'ziprecruiter', status: 'paused', message: 'Patching the apply form.' }),
      { board: 'ZipRecruiter', state: 'Paused', tone: 'amber', text: 'Patching the apply form.' },
    ],
    [
      'unknown reads "Investigating"; an unknown slug gets a capital',
      entry({ platform: 'monster', status: 'unknown', message: '  ' }),
      { board: 'Monster', state: 'Investigating', tone: 'amber', text: "We're investigating an issue with this platform." },
    ],
    ['an ETA that does not parse is shown as it is', entry({ eta: 'tomorrow-ish' }), { eta: 'ETA tomorrow-ish.' }],
  ])('%s', (_name, e, expected) => {
    const [banner] = shown([e]);
    if (expected === null) expect(banner).toBeUndefined();
    else expect(banner).toMatchObject(expected);
  });

  it('formats a readable ETA as month, day and time', () => {
    const [b] = healthBanners([entry({ eta: '2026-05-01T15:07:00' })], () => false, true);
    expect(b.eta).toMatch(/^ETA May 1, 3:07\sPM\.$/);
    const [b24] = healthBanners([entry({ eta: '2026-05-01 15:07:00' })], () => false, false);
    expect(b24.eta).toMatch(/^ETA May 1, 15:07\.$/);
  });

  it('a closed banner returns when the entry changes', () => {
    const first = entry();
    const key = healthDismissalKey(first);
    expect(key).toBe('platform-health-dismissed:linkedin:degraded:2026-05-01T10:00:00Z');
    expect(shown([first], [key])).toEqual([]);
    expect(shown([entry({ updated_at: '2026-05-01T11:00:00Z' })], [key])).toHaveLength(1);
    expect(shown([entry({ status: 'paused' })], [key])).toHaveLength(1);
  });
});
