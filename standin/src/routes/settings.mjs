// The settings page's own calls: the settings write, AI models and keys, the
// own-key alerts, résumé tailoring, the CAPTCHA solver and the proxy test.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createSettingsExtras, FOUND_MODELS, PROVIDER_LABELS } from '../data/settings.mjs';
import { HttpError } from '../router.mjs';

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function objectBody(body) {
  if (!isObject(body)) throw new HttpError(422, 'Expected a JSON object');
  return body;
}

/** Checks one section of a settings write against its fields' rules. */
function checkSection(name, section, rules) {
  if (!isObject(section)) throw new HttpError(422, `${name} must be an object`);
  for (const [field, value] of Object.entries(section)) {
    const rule = rules[field];
    if (!rule) throw new HttpError(422, `Unknown setting ${name}.${field}`);
    if (!rule(value)) throw new HttpError(422, `Invalid value for ${name}.${field}: ${JSON.stringify(value)}`);
  }
  return section;
}

const isBool = (v) => typeof v === 'boolean';
const isText = (v) => typeof v === 'string';
const SECTIONS = {
  display: {
    time_format: (v) => v === '12h' || v === '24h',
    theme: (v) => v === 'light' || v === 'dark',
    show_ticker: isBool,
    browser_visible: isBool,
  },
  performance: {
    max_concurrent_browsers: (v) => Number.isInteger(v) && v >= 1 && v <= 10,
    aggressive_memory_saving: isBool,
  },
  ai: {
    use_own_ai_provider: isBool,
    provider: (v) => Object.hasOwn(PROVIDER_LABELS, v),
    llm_model: isText,
    api_key: isText,
  },
  privacy: { telemetry_enabled: isBool, crash_reporting_enabled: isBool },
};

/** A key that looks like one the provider hands out. */
const KEY_SHAPES = {
  openai: /^sk-/,
  deepseek: /^sk-/,
  anthropic: /^sk-ant-/,
  gemini: /^AIza/,
  groq: /^gsk_/,
  together: /^tgp_|^[0-9a-f]{32,}$/,
  fireworks: /^fw_/,
};

export function register(router, state, { dataDir }) {
  state.settingsExtras ??= createSettingsExtras();
  const x = () => state.settingsExtras;

  const providerOf = (params) => {
    if (!Object.hasOwn(PROVIDER_LABELS, params.provider)) throw new HttpError(404, `Unknown AI provider: ${params.provider}`);
    return params.provider;
  };

  // The shell's crash reporter reads the privacy switch from config.json in the data folder.
  const writeConfig = () => {
    if (!dataDir) return;
    try {
      writeFileSync(join(dataDir, 'config.json'), JSON.stringify({ privacy: state.settings.privacy }, null, 2));
    } catch (err) {
      console.error(`[standin] config.json: ${err.message}`);
    }
  };

  router.post('/api/settings', ({ body }) => {
    const b = objectBody(body);
    for (const [name, section] of Object.entries(b)) {
      if (!SECTIONS[name]) throw new HttpError(422, `Unknown settings section ${name}`);
      checkSection(name, section, SECTIONS[name]);
    }
    const { api_key: apiKey, ...ai } = b.ai ?? {};
    for (const name of ['display', 'performance', 'privacy']) {
      if (b[name]) state.settings[name] = { ...state.settings[name], ...b[name] };
    }
    if (b.ai) {
      const current = state.settings.ai;
      Object.assign(current, ai);
      // A missing or empty key keeps the stored one.
      const provider = current.provider ?? 'gemini';
      if (apiKey) {
        x().aiKeys[provider] = apiKey;
        current.api_keys_set = { ...current.api_keys_set, [provider]: true };
      }
    }
    if (b.privacy) writeConfig();
    return { success: true, settings: state.settings };
  });

  router.get('/api/settings/ai/models/{provider}', ({ params }) => ({ models: x().models[providerOf(params)] ?? [] }));

  router.post('/api/settings/ai/models/{provider}/refresh', ({ params }) => {
    const provider = providerOf(params);
    if (!x().aiKeys[provider]) throw new HttpError(400, `No ${PROVIDER_LABELS[provider]} key saved — save one first.`);
    x().models[provider] = [...FOUND_MODELS[provider]];
    return { models: x().models[provider] };
  });

  router.post('/api/settings/ai/test/{provider}', ({ params, body }) => {
    const provider = providerOf(params);
    const typed = isObject(body) && typeof body.api_key === 'string' ? body.api_key.trim() : '';
    const key = typed || x().aiKeys[provider];
    if (!key) return { success: false, message: `No ${PROVIDER_LABELS[provider]} key to test — paste one first.` };
    if (!KEY_SHAPES[provider].test(key)) return { success: false, message: `${PROVIDER_LABELS[provider]} refused this key.` };
    return { success: true, message: 'Key works.' };
  });

  router.get('/api/settings/ai/byok-alerts', () => structuredClone(x().byokAlerts));
  router.post('/api/settings/ai/byok-alerts/ack', () => {
    x().byokAlerts = { count: 0, total_since_ack: 0, latest: null };
    return { success: true };
  });

  router.get('/api/resume-tailoring/enabled', () => ({ enabled: x().resumeTailoring }));
  router.post('/api/resume-tailoring/enabled', ({ body }) => {
    const { enabled } = objectBody(body);
    if (!isBool(enabled)) throw new HttpError(422, 'enabled must be true or false');
    x().resumeTailoring = enabled;
    return { enabled };
  });

  router.get('/api/settings/captcha-solver-mode', () => ({ use_built_in: x().captcha.use_built_in }));
  router.post('/api/settings/captcha-solver-mode', ({ body }) => {
    const { use_built_in: builtIn } = objectBody(body);
    if (!isBool(builtIn)) throw new HttpError(422, 'use_built_in must be true or false');
    x().captcha.use_built_in = builtIn;
    return { use_built_in: builtIn };
  });

  router.get('/api/settings/captcha-keys', () => ({ keys_set: { capsolver: Boolean(x().captcha.capsolverKey) } }));
  router.post('/api/settings/captcha-keys', ({ body }) => {
    const key = objectBody(body).capsolver_api_key;
    if (typeof key !== 'string' || key.trim() === '') throw new HttpError(422, 'capsolver_api_key must be non-empty text');
    x().captcha.capsolverKey = key.trim();
    return { success: true, keys_set: { capsolver: true } };
  });

  // Tests the typed proxy; an empty password field tests with the stored password.
  router.post('/api/settings/proxy/test', ({ body }) => {
    const b = objectBody(body);
    const host = typeof b.host === 'string' ? b.host.trim() : '';
    const port = Number(b.port);
    if (!host || !Number.isInteger(port) || port < 1 || port > 65535) {
      throw new HttpError(422, 'A proxy test needs a host and a port from 1 to 65535');
    }
    const stored = state.boardConfig?.proxy ?? {};
    const username = typeof b.username === 'string' ? b.username.trim() : '';
    const password = (typeof b.password === 'string' && b.password) || stored.password || '';
    if (/(^|\.)invalid$|unreachable/.test(host)) {
      return { success: false, error: `Couldn't reach the proxy at ${host}:${port}.` };
    }
    if (username && !password) return { success: false, error: 'The proxy asked for a password (407).' };
    if (username && username === stored.username && host === stored.host && password !== stored.password) {
      return { success: false, error: 'The proxy refused the login (407).' };
    }
    return { success: true, message: 'Proxy works', proxy_ip: '203.0.113.45', real_ip: '198.51.100.7', ip_changed: true };
  });
}
