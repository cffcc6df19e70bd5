import { act, fireEvent, render, screen } from '@testing-library/react';
import { vi } from 'vitest';

const invoke = vi.fn();
vi.mock('../../shared/desktop/core', () => ({ invoke: (...args: unknown[]) => invoke(...args), isDesktop: () => true }));
const addToast = vi.fn();
vi.mock('../../shared/toasts/store', () => ({ addToast: (...args: unknown[]) => addToast(...args) }));
const closeAllSockets = vi.fn();
vi.mock('../../shared/realtime/socket', () => ({ closeAllSockets: () => closeAllSockets() }));

import { FatalScreen } from './FatalScreen';
import {
  onAppQuitting,
  onBackendDied,
  onBackendFailed,
  onBackendRecovered,
  onBackendStarting,
  resetBackendLifecycle,
  useBackendLifecycle,
} from './lifecycle';

const state = () => useBackendLifecycle.getState();
const flush = () => act(async () => {});

const diagnostics = {
  log_status: 'empty',
  log_tail: '',
  log_path: 'C:\\data\\logs\\sidecar.log',
  log_dir: 'C:\\data\\logs',
  data_dir: null,
  app_version: '0.1.101',
  os: 'windows',
};

beforeEach(() => {
  resetBackendLifecycle();
  invoke.mockReset();
  addToast.mockReset();
  closeAllSockets.mockReset();
});

describe('backend events', () => {
  it('start-up message, then failure replaces it with its toast and reads diagnostics', async () => {
    invoke.mockResolvedValue(diagnostics);
    onBackendStarting('Still waiting for the service (attempt 2)…');
    expect(state().startupMessage).toBe('Still waiting for the service (attempt 2)…');
    onBackendFailed('spawn failed: access denied');
    expect(state().startupMessage).toBeNull();
    expect(state().fatal).toEqual({ kind: 'failed', detail: 'spawn failed: access denied' });
    expect(addToast).toHaveBeenCalledWith('error', 'Backend failed to start: spawn failed: access denied', 0);
    await flush();
    expect(invoke).toHaveBeenCalledWith('get_backend_failure_diagnostics');
    expect(state().diagnostics?.log_status).toBe('empty');
  });

  it.each([
    ['backend-starting', () => onBackendStarting(42), 'startupMessage', 'The background service is taking longer than usual to start.'],
    ['backend-failed', () => onBackendFailed(null), 'fatal', { kind: 'failed', detail: 'Backend failed to start.' }],
    ['backend-died', () => onBackendDied({}), 'fatal', { kind: 'died', detail: 'Backend process exited unexpectedly.' }],
  ] as const)('%s without a text payload uses the fixed wording', (_name, fire, field, expected) => {
    invoke.mockRejectedValue('no shell');
    fire();
    expect(state()[field]).toEqual(expected);
  });

  it('recovery clears both screens and says so', () => {
    invoke.mockRejectedValue('no shell');
    onBackendStarting('slow');
    onBackendDied('gone');
    onBackendRecovered();
    expect(state().fatal).toBeNull();
    expect(state().startupMessage).toBeNull();
    expect(addToast).toHaveBeenLastCalledWith('success', 'Background service is ready.');
  });

  it('after app-quitting the shutdown never shows as a failure', () => {
    invoke.mockRejectedValue('no shell');
    onBackendDied('first');
    onAppQuitting();
    expect(state().fatal).toBeNull();
    expect(closeAllSockets).toHaveBeenCalledTimes(1);
    addToast.mockReset();
    onBackendDied('killed by shutdown');
    onBackendFailed('x');
    onBackendStarting('y');
    expect(state()).toMatchObject({ fatal: null, startupMessage: null, quitting: true });
    expect(addToast).not.toHaveBeenCalled();
  });

  it('drops diagnostics that arrive for an older fatal state', async () => {
    let answerFirst: (v: unknown) => void = () => undefined;
    invoke.mockReturnValueOnce(new Promise((r) => (answerFirst = r))).mockRejectedValueOnce('unavailable');
    onBackendFailed('one');
    onBackendDied('two');
    answerFirst(diagnostics);
    await flush();
    expect(state().diagnostics).toBeNull();
  });
});

describe('fatal screen', () => {
  it('empty log: sentence, no log block, logs folder button opens the folder', async () => {
    invoke.mockImplementation(async (cmd: string) => (cmd === 'get_backend_failure_diagnostics' ? diagnostics : null));
    onBackendFailed('boom');
    render(<FatalScreen fatal={state().fatal!} />);
    await flush();
    expect(screen.getByRole('heading', { name: 'Backend failed to start' })).toBeInTheDocument();
    expect(screen.getByText(/produced no output at all\. That usually means/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Open logs folder' }));
    expect(invoke).toHaveBeenCalledWith('open_folder', { path: 'C:\\data\\logs' });
  });

  it('without diagnostics there is no logs button; retry runs once while pending', async () => {
    let finishRetry: () => void = () => undefined;
    invoke.mockImplementation((cmd: string) =>
      cmd === 'retry_backend_spawn' ? new Promise<void>((r) => (finishRetry = r)) : Promise.reject('no shell'),
    );
    onBackendDied('exit 1');
    render(<FatalScreen fatal={state().fatal!} />);
    await flush();
    expect(screen.getByRole('heading', { name: 'Backend stopped responding' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Open logs folder' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    fireEvent.click(screen.getByRole('button', { name: 'Trying…' }));
    expect(invoke.mock.calls.filter(([c]) => c === 'retry_backend_spawn')).toHaveLength(1);
    await act(async () => finishRetry());
    expect(addToast).toHaveBeenLastCalledWith('info', 'Starting the background service again…');
    expect(state().fatal).not.toBeNull();
  });

  it.each([
    ['Try again', 'retry_backend_spawn', "Couldn't retry: port in use"],
    ['Open logs folder', 'open_folder', "Couldn't open the folder: port in use"],
  ])('%s failure toasts the shell reason', async (button, cmd, toast) => {
    invoke.mockImplementation(async (c: string) => {
      if (c === 'get_backend_failure_diagnostics') return diagnostics;
      if (c === cmd) throw 'port in use';
      return null;
    });
    onBackendFailed('boom');
    render(<FatalScreen fatal={state().fatal!} />);
    await flush();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: button })));
    expect(addToast).toHaveBeenLastCalledWith('error', toast);
  });

  it('copies the diagnostics text and reports a refused clipboard', async () => {
    invoke.mockRejectedValue('no shell');
    const writeText = vi.fn().mockResolvedValueOnce(undefined).mockRejectedValueOnce(new Error('denied'));
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    onBackendDied('exit 1');
    render(<FatalScreen fatal={state().fatal!} />);
    await flush();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copy diagnostics' })));
    expect(writeText).toHaveBeenCalledWith('Corvane — backend failed to start\nError:   exit 1\n(diagnostics unavailable)');
    expect(addToast).toHaveBeenLastCalledWith('success', 'Diagnostics copied — paste them into a message.');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copy diagnostics' })));
    expect(addToast).toHaveBeenLastCalledWith('error', "Couldn't copy: denied");
  });

  it('Dismiss clears the fatal state', async () => {
    invoke.mockRejectedValue('no shell');
    onBackendDied('exit 1');
    render(<FatalScreen fatal={state().fatal!} />);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(state().fatal).toBeNull();
  });
});
