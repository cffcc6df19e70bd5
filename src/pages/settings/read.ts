// The settings read as the settings page uses it: every field with its default.
import { settingsOf } from '../../shared/domain/settings';
import { asObject, bool, num, text } from '../../shared/domain/json';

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

/** The read's fields this page shows, with the defaults for what is absent. */
export function readSettingsFields(answer: unknown): SettingsFields {
  const s = settingsOf(answer);
  const display = asObject(s.display) ?? {};
  const performance = asObject(s.performance) ?? {};
  const specs = asObject(performance.system_specs) ?? {};
  const ai = asObject(s.ai);
  const keys = asObject(ai?.api_keys_set) ?? {};
  return {
    theme: display.theme === 'dark' ? 'dark' : 'light',
    timeFormat: text(display.time_format, '12h'),
    showTicker: bool(display.show_ticker, false),
    browserVisible: bool(display.browser_visible, true),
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
          model: text(ai.llm_model, null),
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

