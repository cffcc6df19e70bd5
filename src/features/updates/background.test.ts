// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../../shared/api/testing';
import { clearToastsForTests, useToastStore } from '../../shared/toasts/store';
import {
  installAndRelaunch,
  LAST_CHECKED_KEY,
  makeBackgroundPass,
  NOTHING_TO_RETRY,
  retryUpdateDownload,
  startUpdateServices,
  UPDATE_CHECK_INTERVAL_MS,
} from './background';
import { INITIAL_UPDATE, useUpdateStore } from './store';
import { requestRestartForUpdate, type AvailableUpdate, type UpdateCheckResult } from './updater';

const toasts = () => useToastStore.getState().toasts.map((t) => `${t.type}: ${t.message}`);

/** An update whose download succeeds, or fails with `failure`. */
function update(version: string, failure?: string): AvailableUpdate {
  return {
    version,
    currentVersion: '0.1.101',
    handle: {
      download: async (onEvent) => {
        onEvent?.({ event: 'Started', data: { contentLength: 10 } });
        if (failure) throw new Error(failure);
        onEvent?.({ event: 'Finished' });
      },
      install: vi.fn(async () => {}),
    },
  };
}

const available = (u: AvailableUpdate): UpdateCheckResult => ({ status: 'available', update: u });

beforeEach(() => {
  localStorage.clear();
  clearToastsForTests();
  useUpdateStore.setState(INITIAL_UPDATE);
});
afterEach(() => {
  delete window.__CORVANE_IPC__;
  vi.restoreAllMocks();
});

describe('the background pass', () => {
  const at = new Date('2026-05-10T09:00:00.000Z');

  it.each<[string, UpdateCheckResult]>([
    ['up to date', { status: 'up-to-date' }],
    ['a failed check', { status: 'failed', reason: 'could not fetch', error: new Error('could not fetch') }],
    ['no shell', { status: 'unsupported' }],
  ])('%s: nothing shown, the check time stored', async (_name, result) => {
    await makeBackgroundPass({ check: async () => result, now: () => at })();
    expect(toasts()).toEqual([]);
    expect(useUpdateStore.getState().phase).toBe('idle');
    expect(localStorage.getItem(LAST_CHECKED_KEY)).toBe(at.toISOString());
  });

  it('announces a new version once, then says it is ready', async () => {
    await makeBackgroundPass({ check: async () => available(update('0.2.0')), now: () => at })();
    expect(toasts()).toEqual([
      'info: Corvane 0.2.0 is downloading in the background.',
      'success: Corvane 0.2.0 is ready — reopen Corvane to install it.',
    ]);
    expect(useUpdateStore.getState().phase).toBe('ready');
  });

  it('a version that fails twice gets one error toast; a newer one gets its own', async () => {
    let offered = update('0.2.0', 'the server answered 503');
    const pass = makeBackgroundPass({ check: async () => available(offered), now: () => at });
    await pass();
    clearToastsForTests();
    await pass();
    expect(toasts()).toEqual([]);
    expect(useUpdateStore.getState()).toMatchObject({ phase: 'error', error: 'the server answered 503' });

    offered = update('0.3.0', 'the server answered 503');
    await pass();
    expect(toasts()).toEqual([
      'info: Corvane 0.3.0 is downloading in the background.',
      'error: Update download failed: the server answered 503',
    ]);
  });

  it.each(['downloading', 'ready'] as const)('does nothing while an update is %s', async (phase) => {
    useUpdateStore.setState({ phase });
    const check = vi.fn(async () => available(update('0.2.0')));
    await makeBackgroundPass({ check, now: () => at })();
    expect(check).not.toHaveBeenCalled();
    expect(localStorage.getItem(LAST_CHECKED_KEY)).toBeNull();
  });

  it('does not start a second pass while one is checking', async () => {
    let answer: (r: UpdateCheckResult) => void = () => {};
    const check = vi.fn(() => new Promise<UpdateCheckResult>((r) => (answer = r)));
    const pass = makeBackgroundPass({ check, now: () => at });
    const first = pass();
    await pass();
    answer({ status: 'up-to-date' });
    await first;
    expect(check).toHaveBeenCalledTimes(1);
  });
});

describe('install and relaunch', () => {
  it('installs once however often it is asked, then restarts', async () => {
    const shell = installFakeShell({ restart_app: () => null });
    const u = update('0.2.0');
    useUpdateStore.setState({ phase: 'ready', version: '0.2.0', update: u });
    await Promise.all([installAndRelaunch(), installAndRelaunch()]);
    expect(u.handle.install).toHaveBeenCalledTimes(1);
    expect(shell.calls('restart_app')).toBe(1);
    expect(toasts()).toEqual(['info: Installing the update — Corvane will close and reopen.']);
    expect(useUpdateStore.getState().installing).toBe(false);
  });

  it('a failed install leaves the store in "error" and says how to retry', async () => {
    const shell = installFakeShell({ restart_app: () => null });
    const u = update('0.2.0');
    u.handle.install = async () => {
      throw new Error("couldn't install the update: permission denied");
    };
    useUpdateStore.setState({ phase: 'ready', version: '0.2.0', update: u });
    await installAndRelaunch();
    expect(shell.calls('restart_app')).toBe(0);
    expect(useUpdateStore.getState()).toMatchObject({
      phase: 'error',
      installing: false,
      error: "couldn't install the update: permission denied",
    });
    expect(toasts()).toContain(
      "error: Couldn't install the update: couldn't install the update: permission denied. Close and reopen Corvane to retry.",
    );
  });
});

describe('trying the download again', () => {
  it('without an update says where to check', async () => {
    useUpdateStore.setState({ phase: 'error', error: 'boom' });
    await retryUpdateDownload();
    expect(toasts()).toEqual([`error: ${NOTHING_TO_RETRY}`]);
    expect(NOTHING_TO_RETRY).toBe('Nothing to retry — run "Check for updates" in Settings → Status.');
  });

  it.each([
    [undefined, "success: Corvane v0.2.0 downloaded. Reopen Corvane to install it — you don't need to restart your PC."],
    ['the update was signed with a different key', 'error: Download failed: the update was signed with a different key'],
  ])('downloads the stored update again (failure: %s)', async (failure, last) => {
    useUpdateStore.setState({ phase: 'error', version: '0.2.0', error: 'boom', update: update('0.2.0', failure) });
    await retryUpdateDownload();
    expect(toasts()).toEqual(['info: Retrying the download for Corvane v0.2.0…', last]);
  });
});

describe('the root layout\'s update duties', () => {
  afterEach(() => vi.useRealTimers());

  it('check at once and every six hours until stopped, and install when asked', async () => {
    vi.useFakeTimers();
    const shell = installFakeShell({ 'plugin:updater|check': () => null, restart_app: () => null });
    const stop = startUpdateServices();
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls('plugin:updater|check')).toBe(1);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1);
    expect(shell.calls('plugin:updater|check')).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(shell.calls('plugin:updater|check')).toBe(2);
    expect(UPDATE_CHECK_INTERVAL_MS).toBe(21_600_000);

    requestRestartForUpdate();
    await vi.advanceTimersByTimeAsync(0);
    expect(shell.calls('restart_app')).toBe(1);

    stop();
    requestRestartForUpdate();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS);
    expect(shell.calls('plugin:updater|check')).toBe(2);
    expect(shell.calls('restart_app')).toBe(1);
  });
});
