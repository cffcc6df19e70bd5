// Interface errors go to the backend's telemetry route, always; the backend
// decides what to keep.
import { apiClient } from '../../shared/api/client';
import { APP_VERSION } from '../../shared/api/hosted';

export interface UiErrorEvent {
  message: string;
  stack?: string | null;
  severity?: 'error' | 'fatal' | string;
  eventType?: 'error' | 'crash' | string;
  context?: Record<string, unknown> | null;
  route?: string;
}

export const MESSAGE_LIMIT = 8000;
export const STACK_LIMIT = 32000;
export const ROUTE_LIMIT = 200;

function currentRoute(): string {
  if (typeof window === 'undefined') return '';
  return window.location.pathname + window.location.hash;
}

export function buildUiErrorBody(event: UiErrorEvent) {
  return {
    event_type: event.eventType ?? 'error',
    severity: event.severity ?? 'error',
    message: String(event.message ?? '').slice(0, MESSAGE_LIMIT),
    stack: typeof event.stack === 'string' ? event.stack.slice(0, STACK_LIMIT) : null,
    context: event.context ?? null,
    occurred_at: Date.now(),
    frontend_app_version: APP_VERSION,
    route: (event.route ?? currentRoute()).slice(0, ROUTE_LIMIT),
  };
}

export async function reportUiError(event: UiErrorEvent): Promise<void> {
  try {
    await apiClient.post('/api/telemetry/event', buildUiErrorBody(event));
  } catch {
    // Reporting never fails the caller.
  }
}

let installed = false;

function errorText(e: unknown): string | undefined {
  if (e && typeof e === 'object' && typeof (e as { message?: unknown }).message === 'string') {
    return (e as { message: string }).message || undefined;
  }
  return undefined;
}

function stackOf(e: unknown): string | null {
  if (e && typeof e === 'object' && typeof (e as { stack?: unknown }).stack === 'string') {
    return (e as { stack: string }).stack;
  }
  return null;
}

export function installGlobalErrorHandlers(): void {
  if (installed || typeof window === 'undefined') return;
  installed = true;

  window.addEventListener('error', (ev: ErrorEvent) => {
    void reportUiError({
      message: errorText(ev.error) ?? (ev.message || 'window error'),
      stack: stackOf(ev.error),
      severity: 'error',
      context: { source: 'window.onerror', filename: ev.filename, lineno: ev.lineno, colno: ev.colno },
    });
  });

  window.addEventListener('unhandledrejection', (ev: PromiseRejectionEvent) => {
    const reason: unknown = ev.reason;
    void reportUiError({
      message: errorText(reason) ?? (typeof reason === 'string' ? reason : 'unhandled rejection'),
      stack: stackOf(reason),
      severity: 'error',
      context: { source: 'unhandledrejection' },
    });
  });
}
