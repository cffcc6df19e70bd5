// The missing-info report and its retry.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../../shared/api/client';
import { jobKeys } from '../../../shared/domain/jobs';
import { useMutation } from '../../../shared/query/mutation';
import { readMissingInfo } from './logic';

const FIVE_MINUTES = 5 * 60_000;

/** The last 14 days' report, every 5 minutes while the window is visible. */
export function useMissingInfo() {
  return useQuery({
    queryKey: jobKeys.missingInfo,
    queryFn: async ({ signal }) => readMissingInfo(await apiClient.get('/api/jobs/missing-info?days=14', { signal })),
    refetchInterval: FIVE_MINUTES,
  });
}

/** Puts an item's applications back in the queue; every jobs query is refreshed after. */
export function useRetryMissing() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (key: string) => apiClient.post(`/api/jobs/missing-info/${encodeURIComponent(key)}/retry`, {}),
    onSuccess: () => void client.invalidateQueries({ queryKey: jobKeys.all }),
  });
}
