import { act, fireEvent, render, screen } from '@testing-library/react';
import { QueryClientProvider } from '@tanstack/react-query';
import { createMemoryRouter, RouterProvider } from 'react-router-dom';
import { vi } from 'vitest';

let socketStatus = 'closed';
vi.mock('../shared/realtime/jobStatus', () => ({ useJobStatusStream: () => ({ status: socketStatus }) }));
vi.mock('../shared/domain/polls', () => ({
  useBrowserDisconnected: () => ({ data: [] }),
  useRunAlerts: () => ({ data: undefined }),
  pollKeys: { browserDisconnected: ['jobs', 'browser-disconnected'] },
  usePlatformHealth: () => ({ data: [] }),
}));
vi.mock('../shared/api/client', () => ({ apiClient: { get: () => Promise.reject(new Error('offline')) } }));
vi.mock('../shared/desktop/core', () => ({ invoke: () => Promise.reject('no shell'), isDesktop: () => false }));
vi.mock('../shared/realtime/socket', () => ({ closeAllSockets: () => undefined }));

import { createQueryClient } from '../shared/query/client';
import { dismissFatal, onAppQuitting, onBackendDied, onBackendStarting, resetBackendLifecycle } from '../features/startup/lifecycle';
import { routes } from './routes';
import { usePaletteStore } from '../features/palette/store';
import { AGREEMENT_VERSION } from '../features/agreement/agreementText';

function renderLayout() {
  const router = createMemoryRouter(routes, { initialEntries: ['/somewhere'] });
  const view = render(
    <QueryClientProvider client={createQueryClient()}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  );
  return { ...view, rerenderLayout: () => view.rerender(
    <QueryClientProvider client={createQueryClient()}>
      <RouterProvider router={router} />
    </QueryClientProvider>,
  ) };
}

const sidebar = () => screen.queryByRole('navigation', { name: 'Main' });

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  resetBackendLifecycle();
  socketStatus = 'closed';
});
afterEach(() => vi.useRealTimers());

describe('which screen stands', () => {
  it('loading for 400 ms, then the shell with its welcome overlay', async () => {
    localStorage.setItem('eula.acceptedVersion', AGREEMENT_VERSION);
    renderLayout();
    expect(screen.getByRole('status', { name: 'Loading Corvane' })).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(399));
    expect(sidebar()).toBeNull();
    await act(async () => vi.advanceTimersByTime(1));
    expect(sidebar()).not.toBeNull();
    expect(screen.getByTestId('welcome-overlay')).toBeInTheDocument();
    await act(async () => vi.advanceTimersByTime(3100));
    expect(screen.queryByTestId('welcome-overlay')).toBeNull();
    expect(screen.getByText('Nothing here.')).toBeInTheDocument();
    expect(localStorage.getItem('theme-preference')).toBe('light');
  });

  it('the agreement gate stands without a loading screen; backend screens come first', async () => {
    localStorage.setItem('eula.acceptedVersion', '2025-01-01');
    renderLayout();
    // The dialog's own module comes first.
    await act(async () => void (await import('../features/agreement/AgreementDialog')));
    expect(screen.getByRole('button', { name: 'I accept' })).toBeInTheDocument();
    expect(screen.queryByRole('status', { name: 'Loading Corvane' })).toBeNull();

    await act(async () => onBackendStarting('warming up'));
    expect(screen.getByText('Getting things ready…')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'I accept' })).toBeNull();

    await act(async () => onBackendDied('exit 9'));
    expect(screen.getByText('Backend stopped responding')).toBeInTheDocument();
    expect(screen.queryByText('Getting things ready…')).toBeNull();

    // Dismissed while the start-up message still stands: the start-up screen again.
    await act(async () => dismissFatal());
    expect(screen.getByText('Getting things ready…')).toBeInTheDocument();
  });

  it('the fatal screen covers the shell without the palette; dismissed, the same shell shows without a new welcome', async () => {
    localStorage.setItem('eula.acceptedVersion', AGREEMENT_VERSION);
    renderLayout();
    await act(async () => vi.advanceTimersByTime(500));
    await act(async () => vi.advanceTimersByTime(3200));
    expect(screen.queryByTestId('welcome-overlay')).toBeNull();
    const shown = sidebar();
    const paletteKey = () => fireEvent.keyDown(window, { key: 'k', ctrlKey: true });
    await act(async () => onBackendDied('exit 9'));
    expect(sidebar()).toBeNull();
    paletteKey();
    expect(usePaletteStore.getState().open).toBe(false);
    await act(async () => dismissFatal());
    expect(sidebar()).toBe(shown);
    expect(screen.queryByTestId('welcome-overlay')).toBeNull();
    paletteKey();
    expect(usePaletteStore.getState().open).toBe(true);
  });
});

describe('disconnected strip', () => {
  const strip = () => screen.queryByText('Backend disconnected — reconnecting…');

  it('shows only after the socket was open once, and never once quitting', async () => {
    localStorage.setItem('eula.acceptedVersion', AGREEMENT_VERSION);
    const view = renderLayout();
    await act(async () => vi.advanceTimersByTime(500));
    for (const status of ['connecting', 'error', 'closed']) {
      socketStatus = status;
      view.rerenderLayout();
      expect(strip()).toBeNull();
    }
    socketStatus = 'open';
    view.rerenderLayout();
    await act(async () => undefined);
    expect(strip()).toBeNull();
    socketStatus = 'closed';
    view.rerenderLayout();
    expect(strip()).not.toBeNull();
    socketStatus = 'open';
    view.rerenderLayout();
    expect(strip()).toBeNull();
    await act(async () => onAppQuitting());
    socketStatus = 'closed';
    view.rerenderLayout();
    expect(strip()).toBeNull();
  });
});
