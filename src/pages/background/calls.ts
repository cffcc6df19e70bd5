// Cache keys and refreshing of the background tabs.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import { profileKeys } from '../../shared/domain/profile';

export const preferenceKeys = {
  preferences: ['preferences'] as const,
  sensitive: ['preferences', 'sensitive'] as const,
};

/**
 * Refreshes what a save changed, and always the completeness report: any save
 * on these tabs can finish or reopen one of its sections.
 */
export function refreshAfterSave(client: QueryClient, ...keys: QueryKey[]): Promise<void> {
  return Promise.all(
    [...keys, profileKeys.completeness].map((queryKey) => client.invalidateQueries({ queryKey })),
  ).then(() => undefined);
}
