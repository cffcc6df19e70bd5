// Demo state of the settings page's own calls: AI providers and their keys,
// the own-key alerts, résumé tailoring and the CAPTCHA solver.

export const PROVIDER_LABELS = {
  openai: 'OpenAI',
  deepseek: 'DeepSeek',
  anthropic: 'Anthropic',
  gemini: 'Google Gemini',
  groq: 'Groq',
  together: 'Together AI',
  fireworks: 'Fireworks AI',
};

/** What a refresh finds for a provider with a key. */
export const FOUND_MODELS = {
  openai: ['gpt-4.1', 'gpt-4.1-mini', 'gpt-4o', 'gpt-4o-mini'],
  deepseek: ['deepseek-chat', 'deepseek-reasoner'],
  anthropic: ['claude-sonnet-4-5', 'claude-3-5-haiku-latest'],
  gemini: ['gemini-2.5-pro', 'gemini-2.5-flash', 'gemini-2.5-flash-lite'],
  groq: ['llama-3.3-70b-versatile', 'llama-3.1-8b-instant'],
  together: ['meta-llama/Llama-3.3-70B-Instruct-Turbo'],
  fireworks: ['accounts/fireworks/models/llama-v3p1-70b-instruct'],
};

export function createSettingsExtras() {
  return {
    // Stored keys never leave the stand-in; the read only says which exist.
    aiKeys: {},
    // Models the backend lists per provider; empty until a refresh.
    models: {},
    byokAlerts: { count: 0, total_since_ack: 0, latest: null },
    resumeTailoring: false,
    captcha: { use_built_in: true, capsolverKey: null },
  };
}
