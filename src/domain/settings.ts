// The settings several pages share: the settings read (GET /api/settings) and
// its keys, and the pace, job-search and proxy settings with their writes.
// Every key starts with "settings", so invalidating ['settings'] refreshes them all.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../api/client';

export const settingsKeys = {
  /** Every settings read, the inbox reads included. */
  all: ['settings'] as const,
  /** GET /api/settings itself. */
  read: ['settings'] as const,
  speed: ['settings', 'speed'] as const,
  jobSearch: ['settings', 'job-search'] as const,
  proxy: ['settings', 'proxy'] as const,
};

type Raw = Record<string, unknown>;

const asObject = (v: unknown): Raw | null => (v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : null);

/** An answer's `settings` member when present, else the answer itself. */
export const settingsOf = (answer: unknown): Raw => {
  const a = asObject(answer);
  return asObject(a?.settings) ?? a ?? {};
};

// ---------------------------------------------------------------------------
// The settings read

export interface SettingsRead {
  display?: { time_format?: unknown; show_ticker?: unknown; [field: string]: unknown } | null;
  [section: string]: unknown;
}

export async function fetchSettings(): Promise<SettingsRead> {
  return settingsOf(await apiClient.get('/api/settings')) as SettingsRead;
}

/** The settings read; the root layout, the ticker and the settings page share it. */
export function useSettingsRead() {
  return useQuery({ queryKey: settingsKeys.read, queryFn: fetchSettings });
}

export const AI_PROVIDERS = ['openai', 'deepseek', 'anthropic', 'gemini', 'groq', 'together', 'fireworks'] as const;
export type AiProvider = (typeof AI_PROVIDERS)[number];

export const isAiProvider = (v: unknown): v is AiProvider => typeof v === 'string' && (AI_PROVIDERS as readonly string[]).includes(v);

export interface SystemSpecs {
  ramGb: number;
  cpuCores: number;
  cpuPhysicalCores: number;
  recommendedBrowsers: number;
}

export interface AiSettings {
  useOwnProvider: boolean;
  provider: AiProvider | null;
  model: string | null;
  /** Providers with a stored key. */
  keysSet: Partial<Record<string, boolean>>;
}

export interface SettingsFields {
  theme: 'light' | 'dark';
  /** As stored; empty when none is. */
  timeFormat: string;
  showTicker: boolean;
  browserVisible: boolean;
  rateLimit: number;
  enableNotifications: boolean;
  notificationFrequency: string;
  enableDesktopNotifications: boolean;
  enableSoundNotifications: boolean;
  maxConcurrentBrowsers: number;
  aggressiveMemorySaving: boolean;
  systemSpecs: SystemSpecs;
  ai: AiSettings | null;
}

export interface PrivacySettings {
  telemetryEnabled: boolean;
  crashReportingEnabled: boolean;
  betaBuild: boolean;
}

const num = (v: unknown, fallback: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);
const bool = (v: unknown, fallback: boolean): boolean => (typeof v === 'boolean' ? v : fallback);
const str = (v: unknown, fallback: string): string => (typeof v === 'string' ? v : fallback);

/** The read's fields, with the defaults for what is absent. */
export function readSettingsFields(answer: unknown): SettingsFields {
  const s = settingsOf(answer);
  const display = asObject(s.display) ?? {};
  const schedule = asObject(s.schedule) ?? {};
  const performance = asObject(s.performance) ?? {};
  const specs = asObject(performance.system_specs) ?? {};
  const ai = asObject(s.ai);
  const keys = asObject(ai?.api_keys_set) ?? {};
  return {
    theme: display.theme === 'dark' ? 'dark' : 'light',
    timeFormat: str(display.time_format, '12h'),
    showTicker: bool(display.show_ticker, false),
    browserVisible: bool(display.browser_visible, true),
    rateLimit: num(schedule.max_daily_applications, 5),
    enableNotifications: bool(performance.enable_notifications, true),
    notificationFrequency: str(performance.notification_frequency, 'daily'),
    enableDesktopNotifications: bool(performance.enable_desktop_notifications, false),
    enableSoundNotifications: bool(performance.enable_sound_notifications, false),
    maxConcurrentBrowsers: num(performance.max_concurrent_browsers, 3),
    aggressiveMemorySaving: bool(performance.aggressive_memory_saving, false),
    systemSpecs: {
      ramGb: num(specs.ram_gb, 0),
      cpuCores: num(specs.cpu_cores, 0),
      cpuPhysicalCores: num(specs.cpu_physical_cores, 0),
      recommendedBrowsers: num(specs.recommended_browsers, 3),
    },
    ai: ai
      ? {
          useOwnProvider: ai.use_own_ai_provider === true,
          provider: isAiProvider(ai.provider) ? ai.provider : null,
          model: typeof ai.llm_model === 'string' ? ai.llm_model : null,
          keysSet: Object.fromEntries(Object.entries(keys).map(([k, v]) => [k, v === true])),
        }
      : null,
  };
}

export function readPrivacy(answer: unknown): PrivacySettings {
  const p = asObject(settingsOf(answer).privacy) ?? {};
  return {
    telemetryEnabled: p.telemetry_enabled === true,
    crashReportingEnabled: p.crash_reporting_enabled === true,
    betaBuild: p.beta_build === true,
  };
}

// ---------------------------------------------------------------------------
// Pace, job search and proxy

const settingsQuery = (key: readonly string[], path: string) => ({
  queryKey: key,
  queryFn: ({ signal }: { signal: AbortSignal }) => apiClient.get<unknown>(path, { signal }),
});

export const useSpeedSettings = () => useQuery(settingsQuery(settingsKeys.speed, '/api/settings/speed'));
export const useJobSearchSettings = () => useQuery(settingsQuery(settingsKeys.jobSearch, '/api/settings/job-search'));
export const useProxySettings = () => useQuery(settingsQuery(settingsKeys.proxy, '/api/settings/proxy'));

export type Pace = 'slow' | 'medium' | 'fast';

/** The pace of one board; slow when unset or unknown. */
export function readPace(answer: unknown, slug: string): Pace {
  const v = settingsOf(answer)[slug];
  return v === 'medium' || v === 'fast' ? v : 'slow';
}

/** The global pace multiplier; 1 when absent or not a positive number. */
export function readDelayMultiplier(answer: unknown): number {
  const v = settingsOf(answer).delay_multiplier;
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 1;
}

/** The fallback search location; empty when absent. */
export function readLocation(answer: unknown): string {
  const v = settingsOf(answer).location;
  return typeof v === 'string' ? v : '';
}

/** Jobs per run of every board, whole numbers only. */
export function readJobsPerRun(answer: unknown): Record<string, number> {
  const map = asObject(settingsOf(answer).num_jobs_to_apply) ?? {};
  return Object.fromEntries(
    Object.entries(map).filter((e): e is [string, number] => typeof e[1] === 'number' && Number.isInteger(e[1])),
  );
}

export interface ProxySettings {
  enabled: boolean;
  host: string;
  port: string;
  username: string;
  country: string;
  passwordSet: boolean;
  /** As stored, unknown boards included. */
  disabledPlatforms: string[];
}

export function readProxy(answer: unknown): ProxySettings {
  const a = asObject(answer);
  const p = asObject(a?.proxy) ?? asObject(a?.proxy_settings) ?? {};
  const text = (v: unknown) => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');
  return {
    enabled: p.enabled === true,
    host: text(p.host),
    port: text(p.port),
    username: text(p.username),
    country: text(p.country) || 'US',
    passwordSet: p.password_set === true,
    disabledPlatforms: Array.isArray(p.disabled_platforms)
      ? p.disabled_platforms.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

/** The proxy write; an empty password keeps the stored one. */
export interface ProxyWrite {
  host: string;
  port: string;
  username: string;
  password: string;
  country: string;
  enabled: boolean;
  disabled_platforms: string[];
}

export function postProxy(body: ProxyWrite): Promise<unknown> {
  return apiClient.post('/api/settings/proxy', body);
}

/** Sends only the given pace members. */
export function postPace(change: Record<string, string | number>): Promise<unknown> {
  return apiClient.post('/api/settings/speed', change);
}

/** A job-search write; one the server did not confirm fails with its message. */
export async function postJobSearch(body: { location?: string; num_jobs_to_apply?: Record<string, number> }): Promise<unknown> {
  const answer = asObject(await apiClient.post('/api/settings/job-search', body));
  if (answer?.success !== true) {
    throw new Error(typeof answer?.message === 'string' && answer.message ? answer.message : 'Save was not confirmed by the server');
  }
  return answer;
}
