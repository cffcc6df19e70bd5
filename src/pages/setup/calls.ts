// The walkthrough's reads beyond the shared ones: the current employers.
import { useQuery } from '@tanstack/react-query';
import { apiClient } from '../../shared/api/client';
import { listMember, text } from '../../shared/domain/json';
import { profileKeys } from '../../shared/domain/profile';

/** The companies of the work history, with whether the role is current. */
export const useWorkCompanies = (enabled: boolean) =>
  useQuery({
    enabled,
    queryKey: [...profileKeys.experience, 'companies'],
    queryFn: async ({ signal }) =>
      listMember(await apiClient.get('/api/user-profile/work-experience', { signal }), 'experiences').map((r) => ({
        company: text(r.company),
        current: r.current === true,
      })),
  });
