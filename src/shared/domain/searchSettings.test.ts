import { describe, expect, it } from 'vitest';
import { readProxy } from './proxySettings';
import { readDelayMultiplier, readJobsPerRun, readLocation, readPace } from './searchSettings';

describe('pace, job search and proxy reads', () => {
  it.each([
    [{ settings: { dice: 'fast' } }, 'fast'],
    [{ dice: 'medium' }, 'medium'],
    [{ settings: { dice: 'normal' } }, 'slow'],
    [null, 'slow'],
  ])('pace from %j', (answer, pace) => {
    expect(readPace(answer, 'dice')).toBe(pace);
  });

  it.each([
    [{ settings: { delay_multiplier: 2.5 } }, 2.5],
    [{ delay_multiplier: 0 }, 1],
    [{ delay_multiplier: '2' }, 1],
    [null, 1],
  ])('multiplier from %j', (answer, value) => {
    expect(readDelayMultiplier(answer)).toBe(value);
  });

  it('location and jobs per run', () => {
    expect(readLocation({ settings: { location: 'Austin, TX' } })).toBe('Austin, TX');
    expect(readLocation({ settings: {} })).toBe('');
    expect(readJobsPerRun({ settings: { num_jobs_to_apply: { dice: 5, indeed: '7', linkedin: 2.5 } } })).toEqual({ dice: 5 });
  });

  it('the proxy from `proxy`, else `proxy_settings`, with the port as text and unknown boards kept', () => {
    expect(readProxy({ proxy: { enabled: true, host: 'h', port: 8080, disabled_platforms: ['indeed', 'myboard', 3], password_set: true } })).toEqual({
      enabled: true, host: 'h', port: '8080', username: '', country: 'US', passwordSet: true, disabledPlatforms: ['indeed', 'myboard'],
    });
    expect(readProxy({ proxy_settings: { enabled: true } }).enabled).toBe(true);
  });
});
