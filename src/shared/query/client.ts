import { MutationCache, QueryClient, type Mutation, type Query, type QueryKey } from '@tanstack/react-query';
import { apiClient, type APIClient } from '../api/client';
import { isAbortError } from '../api/errorText';
import { addToast } from '../toasts/store';

declare module '@tanstack/react-query' {
  interface Register {
    mutationMeta: {
      /** The screen words its own failure toast for every call; the shared one is not shown unless the screen went away. */
      handlesError?: boolean;
      /** Query keys (usually a domain, e.g. ['platforms']) refreshed after success. */
      invalidates?: QueryKey[];
    };
  }
}

type AnyMutation = Mutation<any, any, any, any>;

const leftToCaller = new WeakMap<AnyMutation, () => boolean>();

/**
 * This run's failure is handled where it was started (see ./mutation.ts), as long as
 * `handles`, asked once when the run fails, says so.
 */
export function leaveFailureToCaller(mutation: AnyMutation, handles: () => boolean = () => true): void {
  leftToCaller.set(mutation, handles);
}

/** The shared toast text of a failed change. */
export function mutationErrorText(error: unknown): string {
  if (!(error instanceof Error)) return 'Request failed';
  return error.message || 'unknown error';
}

// No automatic retry, no refetch on focus, no polling while the page is hidden.
export function createQueryClient(): QueryClient {
  const mutationCache = new MutationCache({
    onSuccess: (_data, _vars, _ctx, mutation) => {
      for (const queryKey of mutation.meta?.invalidates ?? []) {
        void client.invalidateQueries({ queryKey });
      }
    },
  });
  // The shared failure toast is decided on the failed run's update event, which comes
  // after the per-call onError of the screen that started it has run.
  mutationCache.subscribe((event) => {
    if (event.type !== 'updated' || event.action.type !== 'error') return;
    const { mutation } = event;
    const error = event.action.error;
    // A call whose own handler could not run (its screen went away) gets the shared toast,
    // even from a change whose screen words every failure itself.
    const caller = leftToCaller.get(mutation);
    if (mutation.options.onError || (caller ? caller() : mutation.meta?.handlesError)) return;
    if (isAbortError(error)) return;
    addToast('error', mutationErrorText(error));
  });
  const client: QueryClient = new QueryClient({
    mutationCache,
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

/**
 * A read that failed: its last answer was a failure (it may be reading again, a poll
 * say, and then shows as loading), or this read failed and waits to retry.
 */
function hasFailed({ state }: Query): boolean {
  if (state.status === 'error') return true;
  return state.fetchStatus !== 'idle' && (state.errorUpdatedAt > state.dataUpdatedAt || state.fetchFailureCount > 0);
}

/**
 * Reads again every query whose read failed, the frame's and the page's: those on
 * screen at once, the others when next shown. One already reading again (a poll, a
 * retry) starts over rather than waiting out its retry delay, and every read the
 * client waits to retry goes out now.
 */
export function rereadFailedQueries(client: QueryClient): Promise<void> {
  apiClient.retryReadsNow();
  const failed = new Set(client.getQueryCache().findAll({ predicate: hasFailed }));
  const restarted: Array<Promise<unknown>> = [];
  for (const query of failed) {
    if (query.state.fetchStatus === 'idle') continue;
    failed.delete(query);
    // Cancelled silently, whoever waits on the read gets the new one's answer.
    void query.cancel({ silent: true });
    restarted.push(query.fetch().catch(() => {}));
  }
  const rest = client.invalidateQueries({ predicate: (query) => failed.has(query) });
  return Promise.all([rest, ...restarted]).then(() => {});
}

/**
 * Once an address whose calls failed answers again, the backend is back: every
 * read that failed is read again once, by itself, as after the socket reconnects
 * ("Try again" stays for the user who wants it now). A read already reading
 * again is left to it, and one that keeps failing on its own marks only its own
 * address, which does not answer, so it starts nothing more. Returns the unsubscribe.
 */
export function rereadFailedWhenBackendAnswers(client: QueryClient, api: APIClient = apiClient): () => void {
  return api.onAnsweredAgain(() => {
    api.retryReadsNow();
    void client.invalidateQueries({ predicate: ({ state }) => state.status === 'error' && state.fetchStatus === 'idle' });
  });
}

/** Reads again every out-of-date query on screen, as the screens would if mounted afresh. */
export function rereadShownQueries(client: QueryClient): Promise<void> {
  return client.refetchQueries({ type: 'active', stale: true });
}

/**
 * Writes `update` into a query's cached data as a patch (a socket message that
 * names a few records): a read whose latest re-read failed stays so, its data
 * kept as of that read, the patch in it; any other read takes the data as new.
 */
export function patchQueryData<T>(client: QueryClient, queryKey: QueryKey, update: (data: T | undefined) => T | undefined): void {
  const query = client.getQueryCache().find<T>({ queryKey, exact: true });
  if (query?.state.status === 'error' && query.state.data !== undefined) {
    const data = update(query.state.data);
    if (data !== undefined) query.setState({ data });
    return;
  }
  client.setQueryData<T>(queryKey, update);
}

declare global {
  interface Window {
    /**
     * The browser tests' handle on the reads: an object they set before the page's
     * scripts run, which the page gives `rereadAll`; nothing in this system sets it.
     */
    __CORVANE_TEST_READS__?: { rereadAll?: () => Promise<void> };
  }
}

/** Where the browser tests asked for it, lets them read again every query on screen (as a backend that changed would). */
export function offerRereadToTests(client: QueryClient, hooks: unknown = globalThis.window?.__CORVANE_TEST_READS__): void {
  if (hooks && typeof hooks === 'object') (hooks as { rereadAll?: () => Promise<void> }).rereadAll = () => client.invalidateQueries();
}

export const queryClient = createQueryClient();
