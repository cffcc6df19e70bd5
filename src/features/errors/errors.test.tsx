import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../../shared/api/backend';
import { installFakeShell, jsonResponse, type FakeShell } from '../../shared/api/testing';
import { CRASH_CONSENT_KEY, reportRenderCrash } from './crash';
import { DEVICE_ID_KEY, getDeviceId, NO_STORAGE_DEVICE_ID } from './deviceId';
import { ErrorBoundary } from './ErrorBoundary';
import { installGlobalErrorHandlers, reportUiError } from './report';

// The reports' own promises tell when nothing more is on its way.
vi.mock('./crash', { spy: true });
vi.mock('./report', { spy: true });

let fetchMock: ReturnType<typeof vi.fn>;
let shell: FakeShell | undefined;

interface Sent {
  url: string;
  headers: Headers;
  body: Record<string, unknown>;
  keepalive?: boolean;
}

const sent = (): Sent[] =>
  fetchMock.mock.calls.map(([url, init]) => ({
    url: String(url),
    headers: new Headers((init as RequestInit).headers),
    body: JSON.parse(String((init as RequestInit).body)),
    keepalive: (init as RequestInit).keepalive,
  }));

beforeAll(() => installGlobalErrorHandlers());

beforeEach(() => {
  resetBackendStateForTests();
  localStorage.clear();
  fetchMock = vi.fn(async () => jsonResponse(200, { ok: true }));
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

afterEach(() => {
  shell?.remove();
  shell = undefined;
  vi.unstubAllGlobals();
});

describe('reportUiError', () => {
  it('posts the event to the backend with its fields cut to their limits', async () => {
    window.history.replaceState(null, '', `/platforms/${'x'.repeat(300)}#frag`);
    await reportUiError({ message: 'm'.repeat(9000), stack: 's'.repeat(40_000), context: { where: 'test' } });
    const [{ url, body }] = sent();
    expect(url).toBe('http://localhost:8080/api/telemetry/event');
    expect(body).toMatchObject({
      event_type: 'error',
      severity: 'error',
      context: { where: 'test' },
      frontend_app_version: '0.1.101',
    });
    expect((body.message as string).length).toBe(8000);
    expect((body.stack as string).length).toBe(32_000);
    expect((body.route as string).length).toBe(200);
    expect((body.route as string).startsWith('/platforms/xxx')).toBe(true);
    expect(typeof body.occurred_at).toBe('number');
    window.history.replaceState(null, '', '/');
  });

  it('never fails its caller', async () => {
    fetchMock.mockImplementation(async () => jsonResponse(401, { detail: 'Missing or invalid API key' }));
    await expect(reportUiError({ message: 'x' })).resolves.toBeUndefined();
  });
});

describe('global error handlers', () => {
  it('reports a window error with its first 8000 characters and where it came from', async () => {
    const error = new Error('e'.repeat(10_000));
    window.dispatchEvent(new ErrorEvent('error', { error, message: 'ignored', filename: 'app.js', lineno: 3, colno: 9 }));
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    const { body } = sent()[0];
    expect(body.message).toBe('e'.repeat(8000));
    expect(body.stack).toBe(error.stack);
    expect(body.context).toEqual({ source: 'window.onerror', filename: 'app.js', lineno: 3, colno: 9 });
  });

  it.each([
    [new Error('lost'), 'lost'],
    ['plain text reason', 'plain text reason'],
    [42, 'unhandled rejection'],
  ])('reports an unhandled rejection of %s', async (reason, message) => {
    const ev = new Event('unhandledrejection') as Event & { reason: unknown };
    ev.reason = reason;
    window.dispatchEvent(ev);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    expect(sent()[0].body).toMatchObject({ message, context: { source: 'unhandledrejection' } });
  });
});

function Bomb(): JSX.Element {
  throw new Error('render exploded');
}

let armed = true;
function MaybeBomb() {
  return armed ? <Bomb /> : <p>All good</p>;
}

describe('ErrorBoundary', () => {
  it.each([
    ['allowed', '1', 2],
    ['refused', '0', 1],
    ['never chosen', null, 1],
  ])('with crash reports %s (stored: %s) sends %s report(s)', async (_label, consent, reports) => {
    if (consent !== null) localStorage.setItem(CRASH_CONSENT_KEY, consent);
    vi.mocked(reportUiError).mockClear();
    vi.mocked(reportRenderCrash).mockClear();
    shell = installFakeShell({ get_device_id: () => 'dev-123', get_backend_port: () => 4321, get_api_key: () => 'k' });
    render(
      <ErrorBoundary>
        <Bomb />
      </ErrorBoundary>,
    );
    expect(screen.getByText('The interface hit a snag.')).toBeInTheDocument();
    expect(screen.getByText('Something broke')).toBeInTheDocument();
    expect(screen.getByText('render exploded')).toBeInTheDocument();
    // Development builds of React also raise the error on the window; only
    // the boundary's own reports count here.
    const reportsSent = () =>
      sent().filter(
        (s) => s.url.endsWith('/v1/anon-event') || (s.body.context as { source?: string } | null)?.source === 'ErrorBoundary',
      );
    expect(reportUiError).toHaveBeenCalledTimes(1);
    expect(reportRenderCrash).toHaveBeenCalledTimes(1);
    await Promise.all(
      [...vi.mocked(reportUiError).mock.results, ...vi.mocked(reportRenderCrash).mock.results].map((r) => r.value),
    );
    expect(reportsSent()).toHaveLength(reports);

    const backend = reportsSent().find((s) => s.url.endsWith('/api/telemetry/event'))!;
    expect(backend.body).toMatchObject({ event_type: 'crash', severity: 'fatal', message: 'render exploded' });
    expect((backend.body.context as { source: string }).source).toBe('ErrorBoundary');

    if (reports === 2) {
      const hosted = sent().find((s) => s.url.endsWith('/v1/anon-event'))!;
      expect(hosted.headers.get('X-Tlm-Device')).toBe('dev-123');
      expect(hosted.headers.get('Content-Type')).toBe('application/json');
      expect(hosted.keepalive).toBe(true);
      expect(hosted.body).toMatchObject({ event_type: 'crash', severity: 'fatal', app_version: '0.1.101', device_id: 'dev-123', message: 'render exploded' });
      expect(hosted.body.stack).toContain('\n--componentStack--\n');
    }
  });

  it('renders the interface again after "Try again"', async () => {
    const user = userEvent.setup();
    render(
      <ErrorBoundary>
        <MaybeBomb />
      </ErrorBoundary>,
    );
    armed = false;
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(screen.getByText('All good')).toBeInTheDocument();
  });
});

describe('device identifier', () => {
  it('prefers the shell’s identifier', async () => {
    shell = installFakeShell({ get_device_id: () => 'from-shell' });
    localStorage.setItem(DEVICE_ID_KEY, 'stored');
    await expect(getDeviceId()).resolves.toBe('from-shell');
  });

  it('falls back to the stored identifier, else makes and stores one', async () => {
    shell = installFakeShell({ get_device_id: () => '' });
    const made = await getDeviceId();
    expect(made).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(made);
    await expect(getDeviceId()).resolves.toBe(made);
  });

  it('makes a fixed-prefix identifier when the web view cannot make UUIDs', async () => {
    vi.stubGlobal('crypto', {});
    const made = await getDeviceId();
    expect(made).toMatch(/^00000000-0000-4000-8000-[0-9a-f]{12}$/);
  });

  it('uses the all-zero identifier when local storage cannot be used', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    await expect(getDeviceId()).resolves.toBe(NO_STORAGE_DEVICE_ID);
  });
});
