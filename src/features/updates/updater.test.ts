// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../../shared/api/testing';
import type { DownloadEvent } from '../../shared/desktop/updater';
import { summariseReason } from '../../shared/desktop/failure';
import { INITIAL_UPDATE, useUpdateStore, type UpdatePhase } from './store';
import {
  checkForUpdatesDetailed,
  downloadAndStageUpdate,
  downloadUpdate,
  installUpdate,
  MISSING_VERSION_REASON,
  relaunchApp,
  toCheckResult,
  type AvailableUpdate,
  type DownloadProgress,
  type UpdateHandle,
} from './updater';

afterEach(() => {
  delete window.__CORVANE_IPC__;
  useUpdateStore.setState(INITIAL_UPDATE);
  vi.restoreAllMocks();
});

describe('check result', () => {
  it.each<[string, UpdateHandle | null, unknown]>([
    ['no update', null, { status: 'up-to-date' }],
    ['an answer marked not available', { available: false, version: '0.2.0' }, { status: 'up-to-date' }],
    [
      'a version in the answer',
      { version: '0.2.0', currentVersion: '0.1.101', date: '2026-06-01', body: 'Faster starts', rawJson: { version: '9.9.9' } },
      { status: 'available', update: { version: '0.2.0', currentVersion: '0.1.101', date: '2026-06-01', body: 'Faster starts' } },
    ],
    [
      'the version only inside the manifest, notes and date from it too',
      { version: '', rawJson: { version: '0.3.0', notes: 'From the manifest', pub_date: '2026-07-01T00:00:00Z' } },
      {
        status: 'available',
        update: { version: '0.3.0', currentVersion: '', date: '2026-07-01T00:00:00Z', body: 'From the manifest' },
      },
    ],
    ['an empty version everywhere', { version: '', currentVersion: '0.1.101', rawJson: {} }, { status: 'failed', reason: MISSING_VERSION_REASON }],
  ])('%s', (_name, answer, expected) => {
    const result = toCheckResult(answer);
    expect(result).toMatchObject(expected as object);
    if (result.status === 'available') expect(result.update.handle).toBe(answer);
  });

  it('a failing check is "failed" inside the shell, with its reason summarised, and "unsupported" outside', async () => {
    expect(await checkForUpdatesDetailed()).toEqual({ status: 'unsupported' });
    installFakeShell({
      'plugin:updater|check': () => Promise.reject(`could not fetch the manifest: ${'x'.repeat(300)}`),
    });
    const result = await checkForUpdatesDetailed();
    expect(result.status).toBe('failed');
    if (result.status !== 'failed') return;
    expect(result.reason).toHaveLength(198);
    expect(result.reason).toMatch(/^could not fetch the manifest: x+…$/);
  });
});

describe('failure summary', () => {
  const circular: Record<string, unknown> = {};
  circular.self = circular;
  it.each<[string, unknown, string]>([
    ['an Error', new Error('  signature does not match  '), 'signature does not match'],
    ['a text', 'the server answered 500', 'the server answered 500'],
    ['an object with a message', { message: 'no route to host' }, 'no route to host'],
    ['another object', { code: 7 }, '{"code":7}'],
    ['something without JSON', circular, '[object Object]'],
    ['nothing', undefined, 'undefined'],
    ['an empty message', new Error(''), 'unknown error'],
    ['blanks only', '   ', 'unknown error'],
    ['exactly 200 characters', 'y'.repeat(200), 'y'.repeat(200)],
    ['201 characters', 'y'.repeat(201), `${'y'.repeat(197)}…`],
  ])('%s', (_name, error, expected) => {
    expect(summariseReason(error)).toBe(expected);
  });
});

/** An update whose download plays `events`. */
function updateWith(events: DownloadEvent[], fail?: unknown): AvailableUpdate {
  return {
    version: '0.2.0',
    currentVersion: '0.1.101',
    body: 'Notes',
    handle: {
      download: async (onEvent) => {
        for (const e of events) onEvent?.(e);
        if (fail !== undefined) throw fail;
      },
      install: async () => {},
    },
  };
}

const started = (contentLength?: number): DownloadEvent => ({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } });
const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });
const finished: DownloadEvent = { event: 'Finished' };

describe('download progress', () => {
  it.each<[string, DownloadEvent[], [number, number | null, number | null][]]>([
    ['with a total', [started(200), chunk(50), chunk(49), finished], [[0, 200, 0], [50, 200, 25], [99, 200, 50], [200, 200, 100]]],
    ['without a total', [started(), chunk(1024), finished], [[0, null, null], [1024, null, null], [1024, null, null]]],
    ['with a total of 0', [started(0), chunk(10), finished], [[0, 0, null], [10, 0, null], [0, 0, null]]],
    ['more than announced', [started(100), chunk(150)], [[0, 100, 0], [150, 100, 100]]],
  ])('%s', async (_name, events, expected) => {
    const seen: DownloadProgress[] = [];
    await downloadUpdate(updateWith(events), (p) => seen.push(p));
    expect(seen.map((p) => [p.downloaded, p.total, p.percent])).toEqual(expected);
  });

  it('refuses a handle that cannot download or install', async () => {
    const bare: AvailableUpdate = { version: '0.2.0', currentVersion: '', handle: {} };
    await expect(downloadUpdate(bare)).rejects.toThrow('Update object missing download() — wrong runtime?');
    await expect(installUpdate(bare)).rejects.toThrow('Update object missing install() — wrong runtime?');
  });
});

describe('staging an update', () => {
  let unsubscribe = () => {};
  afterEach(() => unsubscribe());
  function phases(): UpdatePhase[] {
    const seen: UpdatePhase[] = [];
    unsubscribe = useUpdateStore.subscribe((s, before) => {
      if (s.phase !== before.phase) seen.push(s.phase);
    });
    return seen;
  }

  it('goes through available and downloading to ready, with the progress in the store', async () => {
    const seen = phases();
    useUpdateStore.getState().dismiss();
    expect(await downloadAndStageUpdate(updateWith([started(734003200), chunk(367001600)]))).toEqual({ ok: true });
    expect(seen).toEqual(['available', 'downloading', 'ready']);
    expect(useUpdateStore.getState()).toMatchObject({
      phase: 'ready',
      version: '0.2.0',
      notes: 'Notes',
      downloadedBytes: 367001600,
      totalBytes: 734003200,
      percent: 100,
      dismissed: false,
    });
  });

  it.each([
    [new Error('the update was signed with a different key'), 'the update was signed with a different key'],
    ['could not fetch the file', 'could not fetch the file'],
    [new Error(''), 'unknown error'],
  ])('a failing download (%s) ends in "error" with its reason', async (failure, reason) => {
    const seen = phases();
    expect(await downloadAndStageUpdate(updateWith([started(10)], failure))).toEqual({ ok: false, reason });
    expect(seen).toEqual(['available', 'downloading', 'error']);
    expect(useUpdateStore.getState().error).toBe(reason);
  });
});

describe('relaunching', () => {
  const reload = vi.fn();
  beforeEach(() => {
    reload.mockReset();
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, reload } as Location);
  });

  it('asks the shell to restart', async () => {
    const shell = installFakeShell({ restart_app: () => null });
    await relaunchApp();
    expect(shell.calls('restart_app')).toBe(1);
    expect(reload).not.toHaveBeenCalled();
  });

  it.each([
    ['without the shell', () => {}],
    ['when the shell refuses', () => installFakeShell({ restart_app: () => Promise.reject('could not start the program') })],
  ])('reloads the page %s', async (_name, setUp) => {
    setUp();
    await relaunchApp();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
