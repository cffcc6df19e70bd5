// The change of an application's outcome, written into the cached jobs list at
// once and taken back on failure.
import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useMutation } from '../query/mutation';
import { apiClient } from '../api/client';
import { jobKeys, type ApplicationRecord } from './jobs';
import type { Outcome } from './outcomes';

export interface OutcomeChange {
  id: string;
  outcome: Outcome | null;
}

export function putOutcome({ id, outcome }: OutcomeChange): Promise<unknown> {
  return apiClient.put(`/api/jobs/${encodeURIComponent(id)}/outcome`, { outcome });
}

export const outcomeMutationKey = ['jobs', 'outcome'] as const;

/** The list with one record's outcome set; the other records keep their identity. */
export function writeOutcome(
  list: ApplicationRecord[] | undefined,
  id: string,
  outcome: Outcome | null,
): ApplicationRecord[] | undefined {
  if (!list) return list;
  const i = list.findIndex((r) => r.id === id);
  if (i < 0 || list[i].outcome === outcome) return list;
  const next = list.slice();
  next[i] = { ...list[i], outcome };
  return next;
}

/**
 * Takes back one failed change: only that record, and only while it still holds
 * what the change wrote, so a later change of it (or of any other record) stays.
 */
export function rollbackOutcome(
  list: ApplicationRecord[] | undefined,
  id: string,
  written: Outcome | null,
  previous: Outcome | null,
): ApplicationRecord[] | undefined {
  const record = list?.find((r) => r.id === id);
  if (!record || record.outcome !== written) return list;
  return writeOutcome(list, id, previous);
}

interface OutcomeContext {
  previous: Outcome | null;
}

/** The mutation's options against a query cache (the hook below binds them to the app's cache). */
export function outcomeMutationOptions(queryClient: QueryClient) {
  return {
    mutationKey: outcomeMutationKey,
    mutationFn: putOutcome,
    meta: { handlesError: true },
    onMutate: async ({ id, outcome }: OutcomeChange): Promise<OutcomeContext> => {
      await queryClient.cancelQueries({ queryKey: jobKeys.list, exact: true });
      const list = queryClient.getQueryData<ApplicationRecord[]>(jobKeys.list);
      const previous = list?.find((r) => r.id === id)?.outcome ?? null;
      queryClient.setQueryData<ApplicationRecord[]>(jobKeys.list, (l) => writeOutcome(l, id, outcome));
      return { previous };
    },
    onError: (_error: unknown, { id, outcome }: OutcomeChange, context: OutcomeContext | undefined) => {
      if (!context) return;
      queryClient.setQueryData<ApplicationRecord[]>(jobKeys.list, (l) => rollbackOutcome(l, id, outcome, context.previous));
    },
    onSettled: () => {
      // The last change to settle refreshes the list, so no refetch overwrites a change still in flight.
      if (queryClient.isMutating({ mutationKey: outcomeMutationKey }) <= 1) {
        void queryClient.invalidateQueries({ queryKey: jobKeys.list, exact: true });
      }
    },
  };
}

/** Sets or clears an application's outcome; callers word their own toasts. */
export function useSetOutcome() {
  const queryClient = useQueryClient();
  return useMutation<unknown, unknown, OutcomeChange, OutcomeContext>(outcomeMutationOptions(queryClient));
}
