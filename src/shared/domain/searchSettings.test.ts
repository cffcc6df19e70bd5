import { describe, expect, it } from 'vitest';
import { readProxy, withProxyWrite, type ProxyWrite } from './proxySettings';
import { readDelayMultiplier, readJobsPerRun, readLocation, readPace } from './searchSettings';
import { withSettings } from './settings';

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

describe('a read as it stands after its write succeeded', () => {
  it.each([
    ['under `settings`', { settings: { delay_multiplier: 1, dice: 'fast', location: 'Austin, TX' } }],
    ['at the top', { delay_multiplier: 1, dice: 'fast', location: 'Austin, TX' }],
  ])('takes the written values %s and keeps the others', (_where, read) => {
    const after = withSettings(withSettings(read, { delay_multiplier: 2 }), { location: '' });
    expect([readDelayMultiplier(after), readLocation(after), readPace(after, 'dice')]).toEqual([2, '', 'fast']);
  });

  it('stays unread when nothing was read', () => {
    expect(withSettings(undefined, { location: 'Denver' })).toBeUndefined();
    expect(withProxyWrite(undefined, {} as ProxyWrite)).toBeUndefined();
  });

  const write: ProxyWrite = {
    host: 'proxy2.example.net', port: '3128', username: 'me', password: '', country: 'DE', enabled: true, disabled_platforms: ['dice'],
  };
  it.each([
    ['`proxy`, a password stored before', { proxy: { enabled: false, host: 'h', password_set: true, disabled_platforms: ['linkedin'] } }, write, true],
    ['`proxy_settings`, none stored', { proxy_settings: { host: 'h', password_set: false } }, write, false],
    ['`proxy`, a password sent', { proxy: { password_set: false } }, { ...write, password: 'secret' }, true],
  ])('the proxy in %s', (_case, read, sent, passwordSet) => {
    expect(readProxy(withProxyWrite(read, sent))).toEqual({
      enabled: true, host: 'proxy2.example.net', port: '3128', username: 'me', country: 'DE', passwordSet, disabledPlatforms: ['dice'],
    });
  });
});
