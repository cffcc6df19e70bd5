// @vitest-environment jsdom
import { renderHook, waitFor } from '@testing-library/react';
import { expect, it, vi } from 'vitest';

vi.mock('./background', () => {
  throw new TypeError('Importing a module script failed.');
});

it('a page left while the update service loads ends quietly, without an unhandled rejection', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const { useUpdateServices } = await import('./services');
  const { unmount } = renderHook(() => useUpdateServices());
  await waitFor(() => expect(warn).toHaveBeenCalledWith('[updates] the update service did not load', expect.anything()));
  unmount();
});
