import { describe, expect, it } from 'vitest';
import { readDelayMultiplier, readJobsPerRun, readLocation, readPace, readPrivacy, readProxy, readSettingsFields } from './settings';

describe('the settings read', () => {
  it('takes the `settings` member when there is one, and fills what is absent with the defaults', () => {
    const fields = readSettingsFields({ settings: { display: { time_format: '24h' }, ai: { provider: 'groq', use_own_ai_provider: true } } });
    expect(fields).toMatchObject({
      theme: 'light',
      timeFormat: '24h',
      showTicker: false,
      browserVisible: true,
      maxConcurrentBrowsers: 3,
      systemSpecs: { ramGb: 0, cpuCores: 0, cpuPhysicalCores: 0, recommendedBrowsers: 3 },
      ai: { useOwnProvider: true, provider: 'groq', model: null, keysSet: {} },
    });
    expect(readSettingsFields({ display: { theme: 'dark' } }).theme).toBe('dark');
  });

  it.each([
    ['no AI section', {}, null],
    ['an unknown provider counts as none', { ai: { provider: 'mistral', llm_model: 'm', api_keys_set: { openai: true, x: 1 } } }, {
      useOwnProvider: false, provider: null, model: 'm', keysSet: { openai: true, x: false },
    }],
  ])('%s', (_name, answer, ai) => {
    expect(readSettingsFields(answer).ai).toEqual(ai);
  });

  it('privacy switches are off unless the read says true', () => {
    expect(readPrivacy({ settings: { privacy: { telemetry_enabled: true, crash_reporting_enabled: 'yes' } } })).toEqual({
      telemetryEnabled: true,
      crashReportingEnabled: false,
      betaBuild: false,
    });
  });
});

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
