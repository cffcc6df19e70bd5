// Calls of the saved answers library and its cache key.
import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { qaKeys } from '../../../shared/domain/qaKeys';
import { useMutation } from '../../../shared/query/mutation';
import { readLibrary, type LibraryEntry } from './entries';

export const LIBRARY_PATH = '/api/qa-library';
const entryPath = (id: string) => `${LIBRARY_PATH}/${encodeURIComponent(id)}`;

export const libraryQueryOptions = queryOptions({
  queryKey: qaKeys.library,
  queryFn: async ({ signal }) => readLibrary(await apiClient.get(`${LIBRARY_PATH}?include_inactive=true&limit=500`, { signal })),
});

export function useLibrary() {
  return useQuery(libraryQueryOptions);
}

export interface EntryDraft {
  question: string;
  answer: string;
  category: string;
  tags: string[];
  active: boolean;
}

/** The update body; its count keeps the backend's own spelling. */
export interface UpdateBody extends EntryDraft {
  usageCount: number;
}

export const draftOf = (e: LibraryEntry): EntryDraft => ({
  question: e.question,
  answer: e.answer,
  category: e.category,
  tags: e.tags,
  active: e.active,
});

/** Flipping the active state keeps the stored usage count. */
export const toggleBody = (e: LibraryEntry): UpdateBody => ({ ...draftOf(e), active: !e.active, usageCount: e.usageCount });

/** An edit from the form starts the count again. */
export const editBody = (draft: EntryDraft): UpdateBody => ({ ...draft, usageCount: 0 });

export interface SeedAnswer {
  success?: boolean;
  message?: string;
  seeded_count?: number;
  error?: string;
}

const refreshing = { meta: { invalidates: [qaKeys.library] } };

/** Every change of the library; each refreshes the list after success. */
export function useLibraryChanges() {
  const client = useQueryClient();
  return {
    create: useMutation({ mutationFn: (draft: EntryDraft) => apiClient.post(LIBRARY_PATH, draft), ...refreshing }),
    update: useMutation({
      mutationFn: ({ id, body }: { id: string; body: UpdateBody }) => apiClient.put(entryPath(id), body),
      ...refreshing,
    }),
    remove: useMutation({ mutationFn: (id: string) => apiClient.delete(entryPath(id)), ...refreshing }),
    /** Deletes side by side; every deletion that succeeds refreshes the list. */
    removeMany: useMutation({
      mutationFn: async (ids: string[]) => {
        const results = await Promise.allSettled(ids.map((id) => apiClient.delete(entryPath(id))));
        const deleted = ids.filter((_, i) => results[i].status === 'fulfilled');
        const failure = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
        if (deleted.length > 0) void client.invalidateQueries({ queryKey: qaKeys.library });
        return { deleted, failure: failure ? (failure.reason as unknown) : null };
      },
    }),
    removeCovered: useMutation({
      mutationFn: () => apiClient.post<{ removed?: unknown }>(`${LIBRARY_PATH}/remove-preference-covered`),
      ...refreshing,
    }),
    seed: useMutation({
      mutationFn: () => apiClient.post<SeedAnswer>(`${LIBRARY_PATH}/seed-profession`, { force: false }),
      ...refreshing,
    }),
  };
}
