import { QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBackend } from '../../../shared/api/fakeBackend';
import { createQueryClient } from '../../../shared/query/client';
import { clearToastsForTests, useToastStore } from '../../../shared/toasts/store';
import SignInRoute from './SignInPage';

/** Waits for a state; a loaded machine may take a while to render it. */
const until = (check: () => void) => waitFor(check, { timeout: 5_000 });
const toasts = () => useToastStore.getState().toasts.map((t) => t.message);

afterEach(() => {
  vi.unstubAllGlobals();
  clearToastsForTests();
});

function renderSignIn(signedIn: boolean) {
  const backend = installFakeBackend({
    'GET /api/auth/health/wellfound': () => ({ status: signedIn ? 'healthy' : 'expired', needs_reauth: !signedIn }),
    'POST /api/auth/wellfound/verify-session': () => ({ verified: true }),
    'POST /api/auth/wellfound/refresh-session': () => ({}),
  });
  const client = createQueryClient();
  const refreshes = vi.spyOn(client, 'invalidateQueries');
  const router = createMemoryRouter(
    [
      { path: '/platforms/:slug/auth', element: <SignInRoute /> },
      { path: '/', element: <p>Dashboard</p> },
    ],
    { initialEntries: ['/platforms/wellfound/auth'] },
  );
  render(
    <QueryClientProvider client={client}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  /** The refreshes that reach no read the client holds. */
  const refreshingNothing = () =>
    refreshes.mock.calls.map(([filters]) => filters).filter((filters) => client.getQueryCache().findAll(filters).length === 0);
  return { backend, refreshingNothing };
}

describe('a session check', () => {
  it.each([
    ['a verified sign-in', false, "I'm signed in", 'Signed in to Wellfound'],
    ['a refreshed session', true, 'Refresh session', 'Session refreshed'],
  ])('%s reads the sign-in status again, and refreshes only reads that exist', async (_label, signedIn, button, toast) => {
    const { backend, refreshingNothing } = renderSignIn(signedIn);
    await userEvent.click(await screen.findByRole('button', { name: button }));
    await until(() => expect(toasts()).toContain(toast));
    await until(() => expect(backend.count('GET /api/auth/health/wellfound')).toBe(2));
    expect(refreshingNothing()).toEqual([]);
  });
});
