// A read taken just now, for a save that writes a whole record over what is stored.
import type { QueryClient, QueryFunction, QueryKey } from '@tanstack/react-query';

/**
 * Reads a query again at once, past its cache and past a read of it already under
 * way (which may have left before another writer's change). The cache takes the
 * answer, so the screens standing on it follow.
 */
export async function readFresh<T>(
  client: QueryClient,
  // Any query's own key type.
  { queryKey, queryFn }: { queryKey: QueryKey; queryFn?: QueryFunction<T, any> | symbol },
): Promise<T> {
  await client.cancelQueries({ queryKey, exact: true });
  return client.fetchQuery({ queryKey, queryFn: queryFn as QueryFunction<T>, staleTime: 0 });
}
