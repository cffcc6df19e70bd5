import { MutationCache, QueryClient, type QueryKey } from '@tanstack/react-query';
import { addToast } from '../toasts/store';

declare module '@tanstack/react-query' {
  interface Register {
    mutationMeta: {
      /** The screen words its own failure toast; the shared one is not shown. */
      handlesError?: boolean;
      /** Query keys (usually a domain, e.g. ['platforms']) refreshed after success. */
      invalidates?: QueryKey[];
    };
  }
}

function isAbort(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'AbortError';
}

/** The shared toast text of a failed change. */
export function mutationErrorText(error: unknown): string {
  return error instanceof Error ? error.message : 'Request failed';
}

// No automatic retry, no refetch on focus, no polling while the page is hidden.
export function createQueryClient(): QueryClient {
  const client: QueryClient = new QueryClient({
    mutationCache: new MutationCache({
      onError: (error, _vars, _ctx, mutation) => {
        if (mutation.options.onError || mutation.meta?.handlesError || isAbort(error)) return;
        addToast('error', mutationErrorText(error));
      },
      onSuccess: (_data, _vars, _ctx, mutation) => {
        for (const queryKey of mutation.meta?.invalidates ?? []) {
          void client.invalidateQueries({ queryKey });
        }
      },
    }),
    defaultOptions: {
      queries: {
        retry: false,
        refetchOnWindowFocus: false,
        refetchIntervalInBackground: false,
      },
      mutations: { retry: false },
    },
  });
  return client;
}

export const queryClient = createQueryClient();
