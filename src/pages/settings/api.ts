// Calls and query keys of the settings page. The settings read, pace, job-search
// and proxy reads are shared (src/domain/settings.ts); the inbox is src/domain/inbox.ts.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { failureText } from '../../shared/api/errorText';
import { settingsKeys, withSettings, type SettingsRead } from '../../shared/domain/settings';
import { postProxy, withProxyWrite } from '../../shared/domain/proxySettings';
import { failedWith } from '../../shared/toasts/failure';
import { addToast } from '../../shared/toasts/store';
import { postJobSearch, postPace } from '../../shared/domain/searchSettings';
import { type AiProvider } from './read';
import { useMutation } from '../../shared/query/mutation';
import type { SettingsWrite } from './form';
import { asObject, num, text, textList } from '../../shared/domain/json';

export const pageKeys = {
  models: (provider: AiProvider) => ['settings', 'ai', 'models', provider] as const,
  byokAlerts: ['settings', 'ai', 'byok-alerts'] as const,
  captchaMode: ['settings', 'captcha-solver-mode'] as const,
  captchaKeys: ['settings', 'captcha-keys'] as const,
  tailoring: ['resume-tailoring', 'enabled'] as const,
};

const handled = { handlesError: true } as const;

/** Refreshes every settings read: the sections, the privacy switches and the inbox. */
const refreshAllSettings = (client: ReturnType<typeof useQueryClient>) =>
  client.invalidateQueries({ queryKey: settingsKeys.all });

// The writes of "Save settings" end with their own answer: each puts what it wrote into
// its read at once and reads again without waiting, so a slow or failing read elsewhere
// never holds "Saving…". Their toasts are given here, so they show wherever the user went.

/** The settings read as it stands after `body` was written; a key is never read back. */
export function withSettingsWrite(read: SettingsRead, body: SettingsWrite): SettingsRead {
  const { api_key: _key, ...ai } = body.ai ?? {};
  const written: Record<string, object | undefined> = { display: body.display, performance: body.performance, ai: body.ai && ai };
  const next: SettingsRead = { ...read };
  for (const [section, members] of Object.entries(written)) if (members) next[section] = { ...asObject(read[section]), ...members };
  return next;
}

/** The settings write; the written values show at once, then everything is read again. */
export function useSaveSettings() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (body: SettingsWrite) => apiClient.post('/api/settings', body),
    meta: handled,
    onSuccess: (_answer, body) => {
      addToast('success', 'Settings saved');
      client.setQueryData<SettingsRead>(settingsKeys.read, (old) => (old ? withSettingsWrite(old, body) : old));
      void refreshAllSettings(client);
    },
    onError: (error) => addToast('error', `Failed to save settings: ${failureText(error) || 'Unknown error'}`),
  });
}

export type PrivacyField = 'telemetry_enabled' | 'crash_reporting_enabled';

export function useSavePrivacy() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ field, value }: { field: PrivacyField; value: boolean }) =>
      apiClient.post('/api/settings', { privacy: { [field]: value } }),
    meta: handled,
    onSettled: () => refreshAllSettings(client),
  });
}

export function useModels(provider: AiProvider, enabled: boolean) {
  return useQuery({
    queryKey: pageKeys.models(provider),
    queryFn: async ({ signal }) => textList(asObject(await apiClient.get(`/api/settings/ai/models/${provider}`, { signal }))?.models),
    enabled,
  });
}

export function useRefreshModels() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (provider: AiProvider) =>
      textList(asObject(await apiClient.post(`/api/settings/ai/models/${provider}/refresh`))?.models),
    meta: handled,
    onSuccess: (_models, provider) => client.invalidateQueries({ queryKey: pageKeys.models(provider) }),
  });
}

export function useTestAiKey() {
  return useMutation({
    mutationFn: async ({ provider, apiKey }: { provider: AiProvider; apiKey: string }) => {
      const answer = asObject(await apiClient.post(`/api/settings/ai/test/${provider}`, apiKey ? { api_key: apiKey } : {})) ?? {};
      const success = answer.success === true;
      return { success, message: text(answer.message) || (success ? 'Key works.' : 'Test failed.') };
    },
    meta: handled,
  });
}

export interface ByokAlerts {
  count: number;
  totalSinceAck: number;
  latest: string;
}

export function useByokAlerts() {
  return useQuery({
    queryKey: pageKeys.byokAlerts,
    queryFn: async ({ signal }): Promise<ByokAlerts> => {
      const a = asObject(await apiClient.get('/api/settings/ai/byok-alerts', { signal })) ?? {};
      return { count: num(a.count), totalSinceAck: num(a.total_since_ack), latest: text(asObject(a.latest)?.message) };
    },
    refetchInterval: 30_000,
  });
}

export function useAckByokAlerts() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => apiClient.post('/api/settings/ai/byok-alerts/ack'),
    meta: handled,
    onSuccess: () => client.invalidateQueries({ queryKey: pageKeys.byokAlerts }),
  });
}

const enabledOf = (answer: unknown) => ({ enabled: asObject(answer)?.enabled === true });

export function useTailoring() {
  return useQuery({
    queryKey: pageKeys.tailoring,
    queryFn: async ({ signal }) => enabledOf(await apiClient.get('/api/resume-tailoring/enabled', { signal })),
    staleTime: 60_000,
  });
}

export function useSetTailoring() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (enabled: boolean) => enabledOf(await apiClient.post('/api/resume-tailoring/enabled', { enabled })),
    meta: handled,
    onSuccess: (state) => client.setQueryData(pageKeys.tailoring, state),
  });
}

export function useCaptchaMode() {
  return useQuery({
    queryKey: pageKeys.captchaMode,
    queryFn: async ({ signal }) => ({
      builtIn: asObject(await apiClient.get('/api/settings/captcha-solver-mode', { signal }))?.use_built_in !== false,
    }),
  });
}

export function useSetCaptchaMode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (builtIn: boolean) => apiClient.post('/api/settings/captcha-solver-mode', { use_built_in: builtIn }),
    meta: handled,
    onSuccess: () => client.invalidateQueries({ queryKey: pageKeys.captchaMode, exact: true }),
  });
}

/** Whether a CapSolver key is saved; read while the own key is used (`enabled`). */
export function useCaptchaKeys(enabled: boolean) {
  return useQuery({
    enabled,
    queryKey: pageKeys.captchaKeys,
    queryFn: async ({ signal }) => ({
      capsolver: asObject(asObject(await apiClient.get('/api/settings/captcha-keys', { signal }))?.keys_set)?.capsolver === true,
    }),
  });
}

export function useSaveCaptchaKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (key: string) => apiClient.post('/api/settings/captcha-keys', { capsolver_api_key: key }),
    meta: handled,
    onSuccess: () => client.invalidateQueries({ queryKey: pageKeys.captchaKeys, exact: true }),
  });
}

export interface ProxyTestInput {
  host: string;
  port: string;
  username: string;
  /** Empty: the backend tests with the stored password. */
  password: string;
}

export interface ProxyTestResult {
  success: boolean;
  message: string;
  proxyIp: string;
  realIp: string;
  error: string;
}

export function useTestProxy() {
  return useMutation({
    mutationFn: async (input: ProxyTestInput): Promise<ProxyTestResult> => {
      const a = asObject(await apiClient.post('/api/settings/proxy/test', input)) ?? {};
      return {
        success: a.success === true,
        message: text(a.message),
        proxyIp: text(a.proxy_ip),
        realIp: text(a.real_ip),
        error: text(a.error),
      };
    },
    meta: handled,
  });
}

// The pace and location writes leave their failures to the shared toast; the proxy write words its own.

/** Puts a write's values into a read at once and reads it again. */
function takeWritten(client: ReturnType<typeof useQueryClient>, queryKey: readonly string[], written: (read: unknown) => unknown) {
  client.setQueryData(queryKey, written);
  void client.invalidateQueries({ queryKey, exact: true });
}

export function useSaveMultiplier() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (multiplier: number) => postPace({ delay_multiplier: multiplier }),
    onSuccess: (_answer, multiplier) =>
      takeWritten(client, settingsKeys.speed, (read) => withSettings(read, { delay_multiplier: multiplier })),
  });
}

export function useSaveLocation() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (location: string) => postJobSearch({ location }),
    onSuccess: (_answer, location) => takeWritten(client, settingsKeys.jobSearch, (read) => withSettings(read, { location })),
  });
}

/** "Save proxy", and the proxy part of "Save settings". */
export function useSaveProxy() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: postProxy,
    meta: handled,
    onSuccess: (_answer, write) => {
      addToast('success', 'Proxy settings saved');
      takeWritten(client, settingsKeys.proxy, (read) => withProxyWrite(read, write));
    },
    onError: failedWith('Failed to save'),
  });
}
