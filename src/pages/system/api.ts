// Calls and query keys of the system page.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient, UPLOAD_TIMEOUT_MS } from '../../shared/api/client';
import { getApiKey, resolveBackendUrl } from '../../shared/api/backend';
import { invoke } from '../../shared/desktop/core';
import { readFetched } from '../../shared/domain/logLines';
import { useHour12 } from '../../shared/stores/clock';
import { asDiagnostics } from '../../features/startup/diagnostics';
import { useMutation } from '../../shared/query/mutation';
import {
  CLEANUPS,
  encryptedBackupName,
  fileNameFromDisposition,
  readDatabaseInfo,
  readDiagnostics,
  readProfileSizes,
  type CleanupId,
  type RestoreReport,
} from './storage';
import { asObject, num } from '../../shared/domain/json';

/** Packaging, restoring and trimming take their time: none of them may stop at the client's usual 15 s. */
export const LONG_TIMEOUT_MS = 180_000;

export const systemKeys = {
  info: ['settings', 'database', 'info'] as const,
  profileSizes: ['settings', 'profile-sizes'] as const,
  recentLog: ['logs', 'recent'] as const,
};

const handled = { handlesError: true } as const;

export function useDatabaseInfo() {
  return useQuery({
    queryKey: systemKeys.info,
    queryFn: async ({ signal }) => readDatabaseInfo(await apiClient.get('/api/settings/database/info', { signal })),
  });
}

export function useProfileSizes() {
  return useQuery({
    queryKey: systemKeys.profileSizes,
    queryFn: async ({ signal }) => readProfileSizes(await apiClient.get('/api/settings/profile-maintenance/sizes', { signal })),
    refetchInterval: 30_000,
  });
}

const refreshInfo = (client: ReturnType<typeof useQueryClient>) => client.invalidateQueries({ queryKey: systemKeys.info });

export function useCleanup() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ id, days }: { id: CleanupId; days: number }) => {
      const path = CLEANUPS.find((c) => c.id === id)!.path;
      return num(asObject(await apiClient.post(`${path}?days=${days}`, {}))?.deleted);
    },
    meta: handled,
    onSettled: () => refreshInfo(client),
  });
}

export function useCleanupAll() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (days: Record<CleanupId, number>) => {
      const query = `jobs_days=${days.jobs}&cache_days=${days.cache}&email_days=${days.email}`;
      return num(asObject(await apiClient.post(`/api/settings/database/cleanup/all?${query}`, {}))?.total_deleted);
    },
    meta: handled,
    onSettled: () => refreshInfo(client),
  });
}

export function useTrimProfile() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (slug: string) =>
      num(
        asObject(
          await apiClient.post(`/api/settings/profile-maintenance/trim/${encodeURIComponent(slug)}`, undefined, {
            timeoutMs: LONG_TIMEOUT_MS,
          }),
        )?.freed_mb,
      ),
    meta: handled,
    onSettled: () => client.invalidateQueries({ queryKey: systemKeys.profileSizes }),
  });
}

export function useExportDiagnostics() {
  return useMutation({
    mutationFn: async () =>
      readDiagnostics(await apiClient.post('/api/logs/export-diagnostics', {}, { timeoutMs: LONG_TIMEOUT_MS })),
    meta: handled,
  });
}

export function usePlainBackup() {
  return useMutation({
    mutationFn: () =>
      apiClient.get<Blob>('/api/settings/backup/export?confirm_unencrypted=true', {
        responseType: 'blob',
        timeoutMs: LONG_TIMEOUT_MS,
      }),
    meta: handled,
  });
}

const uploadForm = (file: File, fields: Record<string, string> = {}) => {
  const form = new FormData();
  form.append('file', file);
  for (const [k, v] of Object.entries(fields)) form.append(k, v);
  return form;
};

// A restore runs once: a second run would overwrite the safety copies the first one made.
const restoreOptions = { timeoutMs: UPLOAD_TIMEOUT_MS, maxRetries: 0 };

export function usePlainRestore() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (file: File) =>
      asObject(await apiClient.post('/api/settings/backup/import', uploadForm(file), restoreOptions))?.restored as
        | RestoreReport
        | undefined,
    meta: handled,
    onSettled: () => refreshInfo(client),
  });
}

export function useEncryptedRestore() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ file, passphrase }: { file: File; passphrase: string }) =>
      apiClient.post('/api/settings/backup/import-encrypted', uploadForm(file, { passphrase }), restoreOptions),
    meta: handled,
    onSuccess: () => client.invalidateQueries(),
  });
}

/**
 * The encrypted backup, fetched by the page itself to read the file name from
 * the answer's header; no time limit and no retry.
 */
export async function fetchEncryptedBackup(passphrase: string, now: () => Date = () => new Date()): Promise<{ blob: Blob; name: string }> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  const key = await getApiKey();
  if (key) headers['X-API-Key'] = key;
  const res = await fetch(`${await resolveBackendUrl()}/api/settings/backup/export-encrypted`, {
    method: 'POST',
    headers,
    body: JSON.stringify({ passphrase, include_keys: true }),
  });
  if (!res.ok) {
    let detail: unknown;
    try {
      detail = asObject(await res.json())?.detail;
    } catch {
      detail = undefined;
    }
    throw new Error(typeof detail === 'string' && detail ? detail : `HTTP ${res.status}`);
  }
  const name = fileNameFromDisposition(res.headers.get('Content-Disposition')) ?? encryptedBackupName(now());
  return { blob: await res.blob(), name };
}

export function useEncryptedBackup() {
  return useMutation({ mutationFn: (passphrase: string) => fetchEncryptedBackup(passphrase), meta: handled });
}

/** The data folder as the shell resolves it; null outside the desktop shell. */
export async function shellDataFolder(): Promise<string | null> {
  try {
    return asDiagnostics(await invoke('get_backend_failure_diagnostics'))?.data_dir || null;
  } catch {
    return null;
  }
}

export const openFolder = (path: string) => invoke('open_folder', { path });

/** The recent log of all boards, read into lines with their levels as the log pages read them. */
export function useRecentLog() {
  const hour12 = useHour12();
  return useQuery({
    queryKey: systemKeys.recentLog,
    queryFn: async ({ signal }) => readFetched(await apiClient.get('/api/logs/recent', { signal }), hour12),
  });
}

/** Clears the log; a failure gets the shared toast. */
export function useClearLog() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => apiClient.delete('/api/logs'),
    onSuccess: () => {
      client.setQueryData(systemKeys.recentLog, []);
      return client.invalidateQueries({ queryKey: systemKeys.recentLog });
    },
  });
}
