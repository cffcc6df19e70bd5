import { QueryClientProvider } from '@tanstack/react-query';
import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, expect, it, vi } from 'vitest';
import { apiClient } from '../../shared/api/client';
import { createQueryClient } from '../../shared/query/client';
import { reviewKeys } from './review';
import { useReviewStore, useReviewWait } from './useReviewWait';

afterEach(() => vi.restoreAllMocks());

it('waits while review mode is on; turning it off hides the waiting application and abandons the held request', async () => {
  const held: AbortSignal[] = [];
  vi.spyOn(apiClient, 'get').mockImplementation(async (path, options) => {
    if (path === '/api/review/enabled') return { enabled: true };
    if (path.endsWith('timeout_ms=100')) return { pending: true, summary: { job_title: 'Analyst' } };
    held.push(options!.signal!);
    return new Promise(() => {});
  });
  const client = createQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  renderHook(() => useReviewWait(), { wrapper });

  await waitFor(() => expect(useReviewStore.getState().summary?.job_title).toBe('Analyst'));
  await waitFor(() => expect(held).toHaveLength(1));
  act(() => client.setQueryData(reviewKeys.enabled, { enabled: false }));
  await waitFor(() => expect(useReviewStore.getState().summary).toBeNull());
  expect(held[0].aborted).toBe(true);
});
