// The Settings page's review-mode switch.
import { useQueryClient } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { useMutation } from '../../shared/query/mutation';
import { reviewKeys } from './review';

/** The Settings switch: the answer is written into the cached state as it comes. */
export function useSetReviewEnabled() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (enabled: boolean) => {
      const answer = await apiClient.post<{ enabled?: unknown }>('/api/review/enabled', { enabled });
      return { enabled: answer?.enabled === true };
    },
    onSuccess: (state) => queryClient.setQueryData(reviewKeys.enabled, state),
  });
}
