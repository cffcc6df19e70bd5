// A board's log: its recent lines, the sanitized export and the clear.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { useMutation } from '../../../shared/query/mutation';
import { readFetched } from '../../../shared/domain/logLines';
import { useHour12 } from '../../../shared/stores/clock';

export const logKeys = {
  all: ['logs'] as const,
  board: (slug: string) => ['logs', 'platform', slug] as const,
};

const board = (slug: string) => encodeURIComponent(slug);

/** The last 2,000 lines of the board's log, read into lines once, on the live lines' clock. */
export function useInitialLines(slug: string) {
  const hour12 = useHour12();
  return useQuery({
    queryKey: logKeys.board(slug),
    queryFn: async ({ signal }) => readFetched(await apiClient.get(`/api/logs/${board(slug)}?lines=2000`, { signal }), hour12),
  });
}

/** The backend's sanitized copy of the last 10,000 lines; anything but text is empty. */
export async function fetchSanitized(slug: string): Promise<string> {
  const answer = await apiClient.get<{ logs?: unknown }>(`/api/logs/${board(slug)}?export=true&lines=10000`);
  return typeof answer?.logs === 'string' ? answer.logs : '';
}

/** Clears the board's log; its recent lines are read again afterwards. */
export function useClearLog(slug: string) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: () => apiClient.post(`/api/logs/${board(slug)}/clear`, {}),
    onSuccess: () => {
      client.setQueryData(logKeys.board(slug), []);
      void client.invalidateQueries({ queryKey: logKeys.board(slug) });
    },
  });
}
