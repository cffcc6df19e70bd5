import { describe, expect, it } from 'vitest';
import { readPrivacy, readSettingsFields } from './read';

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
