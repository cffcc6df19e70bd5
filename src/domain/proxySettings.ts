// The proxy settings as the pages read them: whether the proxy is on, its host
// and which boards bypass it. Shared by a board's configuration and the
// dashboard's bot-challenge banner.
import { queryOptions } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { asObject } from './json';

export const proxySettingsKey = ['settings', 'proxy'] as const;

export interface ProxySettings {
  enabled: boolean;
  host: string;
  port: string;
  username: string;
  country: string;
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
    disabledPlatforms: Array.isArray(p.disabled_platforms)
      ? p.disabled_platforms.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

export const proxySettingsQuery = queryOptions({
  queryKey: proxySettingsKey,
  queryFn: ({ signal }) => apiClient.get<unknown>('/api/settings/proxy', { signal }),
});
