import { create } from 'zustand';
import { invoke, isDesktop } from '../../shared/desktop/core';
import { addToast } from '../../shared/toasts/store';
import { closeAllSockets } from '../../shared/realtime/socket';
import { asDiagnostics, type BackendDiagnostics, type FatalState } from './diagnostics';

export const STARTING_FALLBACK = 'The background service is taking longer than usual to start.';
export const FAILED_FALLBACK = 'Backend failed to start.';
export const DIED_FALLBACK = 'Backend process exited unexpectedly.';

interface LifecycleState {
  fatal: FatalState | null;
  startupMessage: string | null;
  quitting: boolean;
  diagnostics: BackendDiagnostics | null;
  retrying: boolean;
}

export const useBackendLifecycle = create<LifecycleState>(() => ({
  fatal: null,
  startupMessage: null,
  quitting: false,
  diagnostics: null,
  retrying: false,
}));

const set = useBackendLifecycle.setState;
const get = useBackendLifecycle.getState;

const textOr = (payload: unknown, fallback: string) => (typeof payload === 'string' ? payload : fallback);

// Each new fatal state gets its own diagnostics; a stale answer is dropped.
let diagnosticsRequest = 0;

function setFatal(fatal: FatalState | null): void {
  const request = ++diagnosticsRequest;
  set({ fatal, diagnostics: null });
  if (!fatal) return;
  invoke<unknown>('get_backend_failure_diagnostics')
    .then((answer) => {
      if (request === diagnosticsRequest) set({ diagnostics: asDiagnostics(answer) });
    })
    .catch(() => undefined);
}

export function onBackendStarting(payload: unknown): void {
  if (get().quitting) return;
  set({ startupMessage: textOr(payload, STARTING_FALLBACK) });
}

export function onBackendFailed(payload: unknown): void {
  if (get().quitting) return;
  const detail = textOr(payload, FAILED_FALLBACK);
  set({ startupMessage: null });
  setFatal({ kind: 'failed', detail });
  addToast('error', `Backend failed to start: ${detail}`, 0);
}

export function onBackendDied(payload: unknown): void {
  if (get().quitting) return;
  const detail = textOr(payload, DIED_FALLBACK);
  setFatal({ kind: 'died', detail });
  addToast('error', `Backend stopped: ${detail}`, 0);
}

export function onBackendRecovered(): void {
  set({ startupMessage: null });
  setFatal(null);
  addToast('success', 'Background service is ready.');
}

export function onAppQuitting(): void {
  set({ quitting: true });
  setFatal(null);
  closeAllSockets();
}

export function dismissFatal(): void {
  setFatal(null);
}

export function markRetrying(retrying: boolean): void {
  set({ retrying });
}

const HANDLERS: Array<[string, (payload: unknown) => void]> = [
  ['backend-starting', onBackendStarting],
  ['backend-failed', onBackendFailed],
  ['backend-died', onBackendDied],
  ['backend-recovered', onBackendRecovered],
  ['app-quitting', onAppQuitting],
];

/**
 * Listens for the backend's life events. Resolves to a function that removes
 * the listeners; without the shell's event bridge nothing is registered.
 */
export async function registerBackendListeners(): Promise<() => void> {
  const unlisteners: Array<() => void> = [];
  try {
    if (!isDesktop()) return () => undefined;
    const { listen } = await import('../../shared/desktop/event');
    for (const [event, handler] of HANDLERS) {
      unlisteners.push(await listen<unknown>(event, (e) => handler(e.payload)));
    }
  } catch {
    /* the screens simply never show */
  }
  return () => unlisteners.splice(0).forEach((off) => off());
}

/** Test helper: back to the state of a fresh page. */
export function resetBackendLifecycle(): void {
  diagnosticsRequest++;
  set({ fatal: null, startupMessage: null, quitting: false, diagnostics: null, retrying: false });
}
