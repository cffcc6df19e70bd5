// The settings form: its parts, how the reads fill them, how each compares
// (what counts as an unsaved change), the number clamps and the bodies of the writes.
import type { ProxySettings, ProxyWrite } from '../../shared/domain/proxySettings';
import { AI_PROVIDERS, type AiProvider, type SettingsFields } from './read';
import { countOf } from '../../shared/domain/countText';

export type AiChoice = 'builtin' | 'byok';
export type TimeFormat = '12h' | '24h';

export interface SettingsForm {
  aiChoice: AiChoice;
  provider: AiProvider;
  model: string;
  /** Typed only; never filled from the backend. */
  apiKey: string;
  theme: 'light' | 'dark';
  browserVisible: boolean;
  timeFormat: TimeFormat;
  ticker: boolean;
  /** As typed; clamped on leaving the field and on save. */
  concurrentBrowsers: string;
  memorySaving: boolean;
}

/** The provider shown, tested and saved while none is stored: one default for all three. */
export const DEFAULT_PROVIDER: AiProvider = 'gemini';

export const DEFAULT_FORM: SettingsForm = {
  aiChoice: 'builtin',
  provider: DEFAULT_PROVIDER,
  model: '',
  apiKey: '',
  theme: 'light',
  browserVisible: true,
  timeFormat: '12h',
  ticker: false,
  concurrentBrowsers: '3',
  memorySaving: false,
};

export const PROVIDERS: Readonly<Record<AiProvider, { label: string; models: readonly string[]; keyHint: string }>> = {
  openai: { label: 'OpenAI', models: ['gpt-4o', 'gpt-4o-mini', 'gpt-4-turbo', 'gpt-3.5-turbo'], keyHint: 'sk-…' },
  deepseek: { label: 'DeepSeek', models: ['deepseek-chat', 'deepseek-reasoner'], keyHint: 'sk-…' },
  anthropic: {
    label: 'Anthropic',
    models: ['claude-3-5-sonnet-latest', 'claude-3-5-haiku-latest', 'claude-3-opus-latest'],
    keyHint: 'sk-ant-…',
  },
  gemini: {
    label: 'Google Gemini',
    models: ['gemini-2.5-flash', 'gemini-2.5-flash-lite', 'gemini-2.0-flash', 'gemini-1.5-pro'],
    keyHint: 'AIza…',
  },
  groq: { label: 'Groq', models: ['llama-3.3-70b-versatile', 'llama-3.1-8b-instant', 'mixtral-8x7b-32768'], keyHint: 'gsk_…' },
  together: {
    label: 'Together AI',
    models: ['meta-llama/Llama-3.3-70B-Instruct-Turbo', 'meta-llama/Meta-Llama-3.1-8B-Instruct-Turbo'],
    keyHint: 'tgp_…',
  },
  fireworks: {
    label: 'Fireworks AI',
    models: ['accounts/fireworks/models/llama-v3p1-70b-instruct', 'accounts/fireworks/models/mixtral-8x7b-instruct'],
    keyHint: 'fw_…',
  },
};

export const PROVIDER_ORDER: readonly AiProvider[] = AI_PROVIDERS;

/** The backend's list when it has one, else the built-in list; the chosen model is always offered. */
export function modelOptions(provider: AiProvider, listed: readonly string[] | undefined, chosen: string): string[] {
  const options = listed && listed.length > 0 ? [...listed] : [...PROVIDERS[provider].models];
  if (chosen && !options.includes(chosen)) options.unshift(chosen);
  return options;
}

// ---------------------------------------------------------------------------
// Numbers: typed freely, clamped on leaving the field and on save

export const BROWSERS_MIN = 1;
export const BROWSERS_MAX = 10;
export const PACE_MIN = 0.5;
export const PACE_MAX = 3;

const clamp = (n: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, n));

/** A whole number of browsers from 1 to 10; anything that does not parse counts as 1. */
export function clampBrowsers(text: string): number {
  const n = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(n)) return BROWSERS_MIN;
  return clamp(Math.round(n), BROWSERS_MIN, BROWSERS_MAX);
}

/** The pace multiplier within 0.5..3; anything that does not parse, and 0, counts as 1. */
export function clampMultiplier(text: string): number {
  const n = Number(text.trim());
  if (text.trim() === '' || !Number.isFinite(n) || n === 0) return 1;
  return clamp(n, PACE_MIN, PACE_MAX);
}

// ---------------------------------------------------------------------------
// Filling from the reads

/** Whether this locale shows times on a 12-hour clock; null when it cannot tell. */
export function localeUses12h(): boolean | null {
  try {
    const hour12 = new Intl.DateTimeFormat(undefined, { hour: 'numeric' }).resolvedOptions().hour12;
    return typeof hour12 === 'boolean' ? hour12 : null;
  } catch {
    return null;
  }
}

/** The form's fields from the settings read; the key field is never filled. */
export function formFromSettings(form: SettingsForm, read: SettingsFields, locale12h: boolean | null): SettingsForm {
  const timeFormat: TimeFormat =
    read.timeFormat === '24h' ? '24h' : read.timeFormat === '' ? (locale12h === false ? '24h' : '12h') : '12h';
  const ai = read.ai;
  return {
    ...form,
    theme: read.theme,
    timeFormat,
    ticker: read.showTicker,
    browserVisible: read.browserVisible,
    concurrentBrowsers: String(read.maxConcurrentBrowsers),
    memorySaving: read.aggressiveMemorySaving,
    aiChoice: ai?.useOwnProvider ? 'byok' : 'builtin',
    provider: ai?.provider ?? form.provider,
    model: ai?.model ?? form.model,
  };
}

/** Per board slug: true = routed through the proxy. */
export type Routing = Record<string, boolean>;

export interface ProxyForm {
  enabled: boolean;
  host: string;
  port: string;
  username: string;
  /** Typed only; never filled from the backend. */
  password: string;
  country: string;
  routing: Routing;
}

export const DEFAULT_PROXY_FORM: ProxyForm = {
  enabled: false,
  host: '',
  port: '',
  username: '',
  password: '',
  country: 'US',
  routing: {},
};

/** Every listed board is routed unless the read names it as not routed. */
export function proxyFormFromRead(read: ProxySettings, boards: readonly string[]): ProxyForm {
  return {
    enabled: read.enabled,
    host: read.host,
    port: read.port,
    username: read.username,
    password: '',
    country: read.country || 'US',
    routing: Object.fromEntries(boards.map((slug) => [slug, !read.disabledPlatforms.includes(slug)])),
  };
}

/** The boards set to not routed, among the listed ones. */
const notRouted = (routing: Routing, boards: readonly string[]) => boards.filter((slug) => routing[slug] === false);

/**
 * The stored not-routed list the write sends: entries for boards outside the list
 * are kept as they are, the listed boards follow the form.
 */
export function disabledPlatforms(routing: Routing, read: ProxySettings, boards: readonly string[]): string[] {
  return [...read.disabledPlatforms.filter((slug) => !boards.includes(slug)), ...notRouted(routing, boards)];
}

/** The proxy write; an empty password keeps the stored one. */
export function proxyWriteBody(form: ProxyForm, read: ProxySettings, boards: readonly string[]): ProxyWrite {
  return {
    host: form.host,
    port: form.port,
    username: form.username,
    password: form.password,
    country: form.country,
    enabled: form.enabled,
    disabled_platforms: disabledPlatforms(form.routing, read, boards),
  };
}

/** A port the proxy can use: a whole number from 1 to 65535. */
export function validPort(text: string): boolean {
  const t = text.trim();
  return /^\d+$/.test(t) && Number(t) >= 1 && Number(t) <= 65535;
}

/** Why the proxy cannot be tested yet, or null. */
export function proxyTestBlocked(form: ProxyForm): string | null {
  return form.enabled && form.host.trim() !== '' && validPort(form.port)
    ? null
    : 'Set host + port + enable the proxy before testing.';
}

// ---------------------------------------------------------------------------
// The settings write and what counts as unsaved

export interface SettingsWrite {
  display?: Partial<{ time_format: TimeFormat; theme: 'light' | 'dark'; show_ticker: boolean; browser_visible: boolean }>;
  performance?: Partial<{ max_concurrent_browsers: number; aggressive_memory_saving: boolean }>;
  ai?: Partial<{ use_own_ai_provider: boolean; provider: AiProvider; llm_model: string; api_key: string }>;
}

type Section = keyof SettingsWrite;

/** Where each field of the form is stored, and as what. The key is written apart (below). */
const STORED_AS: ReadonlyArray<[Exclude<keyof SettingsForm, 'apiKey'>, Section, string, (form: SettingsForm) => unknown]> = [
  ['timeFormat', 'display', 'time_format', (f) => f.timeFormat],
  ['theme', 'display', 'theme', (f) => f.theme],
  ['ticker', 'display', 'show_ticker', (f) => f.ticker],
  ['browserVisible', 'display', 'browser_visible', (f) => f.browserVisible],
  ['concurrentBrowsers', 'performance', 'max_concurrent_browsers', (f) => clampBrowsers(f.concurrentBrowsers)],
  ['memorySaving', 'performance', 'aggressive_memory_saving', (f) => f.memorySaving],
  ['aiChoice', 'ai', 'use_own_ai_provider', (f) => f.aiChoice === 'byok'],
  ['provider', 'ai', 'provider', (f) => f.provider],
  ['model', 'ai', 'llm_model', (f) => f.model],
];

/**
 * The settings write of the `changed` fields: the write takes the members it is
 * given, so a member the user left keeps what is stored, whoever stored it. A
 * section without a change is left out; nothing changed is no write (null). A
 * typed key goes along with the provider it belongs to; an empty key is never
 * sent, so a save never clears the stored one. While no provider is stored
 * (`providerStored` false), a write of the AI section carries the one shown.
 */
export function settingsWriteBody(
  form: SettingsForm,
  changed: readonly (keyof SettingsForm)[],
  providerStored = true,
): SettingsWrite | null {
  const body: Record<string, Record<string, unknown>> = {};
  const put = (section: Section, member: string, value: unknown) => (body[section] = { ...body[section], [member]: value });
  for (const [field, section, member, value] of STORED_AS) if (changed.includes(field)) put(section, member, value(form));
  const key = form.apiKey.trim();
  if (changed.includes('apiKey') && key !== '') put('ai', 'api_key', key);
  if ((changed.includes('apiKey') && key !== '') || (body.ai && !providerStored)) put('ai', 'provider', form.provider);
  return Object.keys(body).length > 0 ? (body as SettingsWrite) : null;
}

/** The settings form as its write compares: the browser count in range, a key of blanks as none. */
export const settingsNormal = (form: SettingsForm): SettingsForm => ({
  ...form,
  concurrentBrowsers: String(clampBrowsers(form.concurrentBrowsers)),
  apiKey: form.apiKey.trim(),
});

/** The pace field, as typed. */
export interface PaceForm {
  multiplier: string;
}

export const paceFormOf = (multiplier: number): PaceForm => ({ multiplier: String(multiplier) });

/** The pace as its write compares: in range, 0 and what does not parse as 1. */
export const paceNormal = (form: PaceForm): PaceForm => paceFormOf(clampMultiplier(form.multiplier));

/** The fallback location, as typed. */
export interface LocationForm {
  location: string;
}

/** The location as its write compares: trimmed. */
export const locationNormal = (form: LocationForm): LocationForm => ({ location: form.location.trim() });

/** Which parts of the page hold unsaved changes. A typed CAPTCHA key is not one: its own button saves it. */
export interface DirtyParts {
  settings: boolean;
  pace: boolean;
  location: boolean;
  proxy: boolean;
  replies: boolean;
}

export const anyDirty = (parts: DirtyParts): boolean => Object.values(parts).some(Boolean);

// ---------------------------------------------------------------------------
// Texts

export function concurrencyNote(specs: SettingsFields['systemSpecs']): string {
  const base = 'How many platforms to run in parallel (1–10).';
  if (!(specs.cpuCores > 0)) return base;
  return `${base} This machine: ${specs.ramGb} GB RAM, ${specs.cpuCores} CPU cores — recommended: ${countOf(specs.recommendedBrowsers, 'browser')}`;
}

export const modelsFoundText = (count: number, provider: AiProvider) =>
  `Found ${countOf(count, 'model')} for ${PROVIDERS[provider].label}.`;

export function licenceText(accepted: string | null, current: string): string {
  const base = `Accepted v${accepted ?? '—'}`;
  return accepted !== current ? `${base} (current is v${current})` : base;
}
