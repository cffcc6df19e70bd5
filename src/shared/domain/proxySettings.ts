// The proxy settings as the pages read and write them: whether the proxy is on,
// its host and which boards bypass it. Shared by a board's configuration, the
// dashboard's bot-challenge banner and the settings page.
import { queryOptions } from '@tanstack/react-query';
import { apiClient } from '../api/client';
import { asObject, scalarText } from './json';

export const proxySettingsKey = ['settings', 'proxy'] as const;

export interface ProxySettings {
  enabled: boolean;
  host: string;
  port: string;
  username: string;
  country: string;
  /** A password is stored; it is never read back. */
  passwordSet: boolean;
  /** As stored, boards outside the board list included. */
  disabledPlatforms: string[];
}

export function readProxy(answer: unknown): ProxySettings {
  const a = asObject(answer);
  const p = asObject(a?.proxy) ?? asObject(a?.proxy_settings) ?? {};
  return {
    enabled: p.enabled === true,
    host: scalarText(p.host),
    port: scalarText(p.port),
    username: scalarText(p.username),
    country: scalarText(p.country) || 'US',
    passwordSet: p.password_set === true,
    disabledPlatforms: Array.isArray(p.disabled_platforms)
      ? p.disabled_platforms.filter((s): s is string => typeof s === 'string')
      : [],
  };
}

export const proxySettingsQuery = queryOptions({
  queryKey: proxySettingsKey,
  queryFn: ({ signal }) => apiClient.get<unknown>('/api/settings/proxy', { signal }),
});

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

/**
 * A proxy read as it stands after `write` succeeded: the written fields in the
 * answer's proxy member, and a password stored when one was sent. Nothing read yet stays nothing.
 */
export function withProxyWrite(answer: unknown, write: ProxyWrite): unknown {
  const a = asObject(answer);
  if (!a) return answer;
  const member = !asObject(a.proxy) && asObject(a.proxy_settings) ? 'proxy_settings' : 'proxy';
  const stored = asObject(a[member]) ?? {};
  const { password, ...shown } = write;
  return { ...a, [member]: { ...stored, ...shown, password_set: stored.password_set === true || password !== '' } };
}
