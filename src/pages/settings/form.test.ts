import { describe, expect, it } from 'vitest';
import { readProxy } from '../../shared/domain/proxySettings';
import { readSettingsFields } from './read';
import {
  clampBrowsers,
  clampMultiplier,
  concurrencyNote,
  DEFAULT_FORM,
  DEFAULT_PROXY_FORM,
  disabledPlatforms,
  formFromSettings,
  licenceText,
  modelOptions,
  proxyFormFromRead,
  proxyTestBlocked,
  proxyWriteBody,
  locationNormal,
  paceFormOf,
  paceNormal,
  settingsNormal,
  settingsWriteBody,
  type LocationForm,
  type PaceForm,
  type ProxyForm,
  type SettingsForm,
  type SettingsWrite,
} from './form';
import { repliesFromRead, type RepliesForm } from './replies';
import { parseInboxSettings } from '../../shared/domain/inbox';
import { changedFields, rebase, type Normal } from '../../shared/components/draft';

const BOARDS = ['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'];

describe('filling the form from the settings read', () => {
  const fill = (answer: unknown, locale12h: boolean | null = true) =>
    formFromSettings(DEFAULT_FORM, readSettingsFields(answer), locale12h);

  it.each([
    ['a stored own provider keeps its provider and model', { ai: { use_own_ai_provider: true, provider: 'anthropic', llm_model: 'claude-3-opus-latest' } },
      { aiChoice: 'byok', provider: 'anthropic', model: 'claude-3-opus-latest' }],
    ['own provider chosen with none stored: the one default', { ai: { use_own_ai_provider: true, provider: null } },
      { aiChoice: 'byok', provider: 'gemini', model: '' }],
    ['an unknown provider leaves the default', { ai: { use_own_ai_provider: false, provider: 'mistral' } },
      { aiChoice: 'builtin', provider: 'gemini' }],
    ['display and machine load', { display: { theme: 'dark', time_format: '24h', show_ticker: true, browser_visible: false }, performance: { max_concurrent_browsers: 5, aggressive_memory_saving: true } },
      { theme: 'dark', timeFormat: '24h', ticker: true, browserVisible: false, concurrentBrowsers: '5', memorySaving: true }],
  ])('%s', (_name, answer, expected) => {
    expect(fill(answer)).toMatchObject(expected);
  });

  it.each([
    [true, '12h'],
    [false, '24h'],
    [null, '12h'],
  ])('an empty time format follows the locale (12-hour clock: %s)', (locale12h, format) => {
    expect(fill({ display: { time_format: '' } }, locale12h).timeFormat).toBe(format);
  });

  it('never fills the key field', () => {
    expect(formFromSettings({ ...DEFAULT_FORM, apiKey: 'typed' }, readSettingsFields({ ai: { api_keys_set: { gemini: true } } }), true).apiKey).toBe('typed');
  });

  it('routes every listed board unless the read names it, and keeps no password', () => {
    const form = proxyFormFromRead(readProxy({ proxy: { enabled: true, host: 'h', port: 8080, password_set: true, disabled_platforms: ['linkedin', 'myboard'] } }), BOARDS);
    expect(form).toMatchObject({ enabled: true, host: 'h', port: '8080', password: '', country: 'US' });
    expect(Object.entries(form.routing).filter(([, routed]) => !routed).map(([slug]) => slug)).toEqual(['linkedin']);
  });
});

describe('numbers are clamped when the field is left and on save', () => {
  it.each([
    ['15', 10],
    ['0', 1],
    ['', 1],
    ['abc', 1],
    ['4.6', 5],
    ['-3', 1],
  ])('concurrent browsers %j → %i', (text, n) => {
    expect(clampBrowsers(text)).toBe(n);
  });

  it.each([
    ['0', 1],
    ['', 1],
    ['x', 1],
    ['9', 3],
    ['0.2', 0.5],
    ['-2', 0.5],
    ['1.7', 1.7],
  ])('pace multiplier %j → %d', (text, n) => {
    expect(clampMultiplier(text)).toBe(n);
  });
});

describe('the settings write: only what the user changed', () => {
  // One field changed at a time, each to a value other than stored: the write holds that member alone.
  const stored: SettingsForm = { ...DEFAULT_FORM, aiChoice: 'byok', provider: 'openai', model: 'gpt-4o', timeFormat: '24h' };
  const changes: Array<[keyof SettingsForm, unknown, SettingsWrite]> = [
    ['timeFormat', '12h', { display: { time_format: '12h' } }],
    ['theme', 'dark', { display: { theme: 'dark' } }],
    ['ticker', true, { display: { show_ticker: true } }],
    ['browserVisible', false, { display: { browser_visible: false } }],
    ['concurrentBrowsers', '42', { performance: { max_concurrent_browsers: 10 } }],
    ['memorySaving', true, { performance: { aggressive_memory_saving: true } }],
    ['aiChoice', 'builtin', { ai: { use_own_ai_provider: false } }],
    ['provider', 'anthropic', { ai: { provider: 'anthropic' } }],
    ['model', 'gpt-4o-mini', { ai: { llm_model: 'gpt-4o-mini' } }],
    ['apiKey', ' sk-abc ', { ai: { api_key: 'sk-abc', provider: 'openai' } }],
  ];

  it('covers every field of the form', () => {
    expect(changes.map(([field]) => field).sort()).toEqual(Object.keys(DEFAULT_FORM).sort());
  });

  it.each(changes)('a change of %s alone writes %j, as the draft tells it', (field, value, written) => {
    const form = { ...stored, [field]: value };
    expect(settingsWriteBody(form, changedFields(stored, form, settingsNormal))).toEqual(written);
  });

  it('writes each changed member in its own section, and nothing for a section left alone', () => {
    const form = { ...stored, theme: 'dark' as const, model: 'gpt-4o-mini' };
    expect(settingsWriteBody(form, changedFields(stored, form, settingsNormal))).toEqual({
      display: { theme: 'dark' },
      ai: { llm_model: 'gpt-4o-mini' },
    });
  });

  it('carries the provider shown along with the AI section while none is stored', () => {
    const form = { ...stored, aiChoice: 'builtin' as const };
    expect(settingsWriteBody(form, ['aiChoice'], false)).toEqual({ ai: { use_own_ai_provider: false, provider: 'openai' } });
    expect(settingsWriteBody({ ...stored, theme: 'dark' }, ['theme'], false)).toEqual({ display: { theme: 'dark' } });
  });

  it.each([
    ['nothing changed', stored],
    ['a key of blanks', { ...stored, apiKey: '   ' }],
    ['a browser count typed as the stored one brings into range', { ...stored, concurrentBrowsers: '3.2' }],
  ])('no write for %s', (_name, form) => {
    expect(settingsWriteBody(form, changedFields(stored, form, settingsNormal))).toBeNull();
  });
});

describe('proxy writes', () => {
  const read = readProxy({ proxy: { enabled: true, host: 'h', port: '8080', username: 'u', disabled_platforms: ['myboard', 'linkedin'] } });

  it('keeps entries for boards outside the list and follows the form for listed ones', () => {
    const form = proxyFormFromRead(read, BOARDS);
    form.routing.linkedin = true;
    form.routing.dice = false;
    expect(disabledPlatforms(form.routing, read, BOARDS)).toEqual(['myboard', 'dice']);
    expect(proxyWriteBody({ ...form, password: '' }, read, BOARDS)).toEqual({
      host: 'h', port: '8080', username: 'u', password: '', country: 'US', enabled: true, disabled_platforms: ['myboard', 'dice'],
    });
  });

  it.each([
    ['switched off', { enabled: false, host: 'h', port: '8080' }, false],
    ['no host', { enabled: true, host: ' ', port: '8080' }, false],
    ['no port', { enabled: true, host: 'h', port: '' }, false],
    ['a port out of range', { enabled: true, host: 'h', port: '70000' }, false],
    ['host and port', { enabled: true, host: 'h', port: '3128' }, true],
  ])('a test with %s is allowed: %s', (_name, fields, allowed) => {
    expect(proxyTestBlocked({ ...DEFAULT_PROXY_FORM, ...fields }) === null).toBe(allowed);
  });
});

describe('unsaved changes: each part compares as its write sends it', () => {
  const proxyRead = readProxy({ proxy: { enabled: true, host: 'h', port: '8080', username: 'u', disabled_platforms: ['linkedin', 'myboard'] } });
  const proxy = proxyFormFromRead(proxyRead, BOARDS);
  const replies = repliesFromRead(parseInboxSettings({ enabled: false, email: 'me@yahoo.com', host: 'imap.mail.yahoo.com', label: 'Jobs' }));
  type Part<T extends object> = { stored: T; normal?: Normal<T> };
  const parts = {
    settings: { stored: DEFAULT_FORM, normal: settingsNormal } as Part<SettingsForm>,
    pace: { stored: paceFormOf(1), normal: paceNormal } as Part<PaceForm>,
    location: { stored: { location: 'Remote' }, normal: locationNormal } as Part<LocationForm>,
    proxy: { stored: proxy } as Part<ProxyForm>,
    replies: { stored: replies } as Part<RepliesForm>,
  };
  const changed = <T extends object>(part: Part<T>, patch: Partial<T>, stored: T = part.stored) =>
    changedFields(stored, { ...part.stored, ...patch }, part.normal);

  it('nothing is unsaved right after filling, an unknown stored board included', () => {
    for (const part of Object.values(parts) as Part<object>[]) expect(changed(part, {})).toEqual([]);
  });

  it.each<[string, () => unknown[], string]>([
    ['a changed theme', () => changed(parts.settings, { theme: 'dark' }), 'theme'],
    ['a typed AI key', () => changed(parts.settings, { apiKey: 'sk-1' }), 'apiKey'],
    ['a browser count that clamps to another value', () => changed(parts.settings, { concurrentBrowsers: '99' }), 'concurrentBrowsers'],
    ['another multiplier', () => changed(parts.pace, { multiplier: '2' }), 'multiplier'],
    ['a multiplier of 0 against a stored 1.5', () => changed(parts.pace, { multiplier: '0' }, paceFormOf(1.5)), 'multiplier'],
    ['a cleared location', () => changed(parts.location, { location: '' }), 'location'],
    ['a proxy host', () => changed(parts.proxy, { host: 'other' }), 'host'],
    ['a typed proxy password', () => changed(parts.proxy, { password: 'p' }), 'password'],
    ['a board routed again', () => changed(parts.proxy, { routing: { ...proxy.routing, linkedin: true } }), 'routing'],
    ['a job-reply label', () => changed(parts.replies, { label: 'Job mail' }), 'label'],
  ])('%s is unsaved', (_name, fields, field) => {
    expect(fields()).toEqual([field]);
  });

  it.each<[string, () => unknown[]]>([
    ['a browser count that clamps to the stored one', () => changed(parts.settings, { concurrentBrowsers: '3.2' })],
    ['a key of blanks', () => changed(parts.settings, { apiKey: '   ' })],
    ['a multiplier of 0 against a stored 1', () => changed(parts.pace, { multiplier: '0' })],
    ['a location differing only in blanks', () => changed(parts.location, { location: ' Remote ' })],
  ])('%s is not', (_name, fields) => {
    expect(fields()).toEqual([]);
  });

  it('a multiplier typed as the stored one is nothing unsaved until a newer read stores another', () => {
    const typed = rebase(paceFormOf(1), { multiplier: '0' }, paceFormOf(2));
    expect(typed).toEqual({ multiplier: '0' });
    expect(changedFields(paceFormOf(2), typed, paceNormal)).toEqual(['multiplier']);
  });
});

describe('texts', () => {
  it.each([
    [{ ramGb: 16, cpuCores: 8, cpuPhysicalCores: 4, recommendedBrowsers: 3 }, 'How many platforms to run in parallel (1–10). This machine: 16 GB RAM, 8 CPU cores — recommended: 3 browsers'],
    [{ ramGb: 4, cpuCores: 2, cpuPhysicalCores: 1, recommendedBrowsers: 1 }, 'How many platforms to run in parallel (1–10). This machine: 4 GB RAM, 2 CPU cores — recommended: 1 browser'],
    [{ ramGb: 0, cpuCores: 0, cpuPhysicalCores: 0, recommendedBrowsers: 3 }, 'How many platforms to run in parallel (1–10).'],
  ])('the browser note for %j', (specs, text) => {
    expect(concurrencyNote(specs)).toBe(text);
  });

  it.each([
    ['2027-03-01', 'Accepted v2027-03-01'],
    ['2025-01-01', 'Accepted v2025-01-01 (current is v2027-03-01)'],
    [null, 'Accepted v— (current is v2027-03-01)'],
  ])('the licence line for %j', (accepted, text) => {
    expect(licenceText(accepted, '2027-03-01')).toBe(text);
  });

  it('offers the backend list, else the built-in one, and always the chosen model', () => {
    expect(modelOptions('deepseek', [], '')).toEqual(['deepseek-chat', 'deepseek-reasoner']);
    expect(modelOptions('openai', ['gpt-x'], 'gpt-4o')).toEqual(['gpt-4o', 'gpt-x']);
  });
});
