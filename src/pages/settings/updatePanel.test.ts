// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AvailableUpdate, StageOutcome, UpdateCheckResult } from '../../features/updates/updater';
import { checkForUpdatesNow, failedLine, lastCheckedText, NEVER_CHECKED, updateLine, type CheckDeps } from './updatePanel';

describe('the update panel’s lines', () => {
  it.each([
    [{ phase: 'idle', version: null, percent: null, notes: null }, null],
    [{ phase: 'downloading', version: '0.2.0', percent: null, notes: null }, 'Corvane v0.2.0 is downloading…'],
    [{ phase: 'downloading', version: '0.2.0', percent: 40, notes: 'Faster starts.' }, 'Corvane v0.2.0 is downloading — 40% Notes: Faster starts.'],
    [{ phase: 'ready', version: '0.2.0', percent: 100, notes: null }, 'Corvane v0.2.0 is downloaded and ready to install.'],
  ] as const)('%j', (state, line) => {
    expect(updateLine(state)).toBe(line);
  });

  it('names a failed attempt', () => {
    expect(failedLine({ phase: 'error', error: 'signature mismatch' })).toBe('Last update attempt failed: signature mismatch');
    expect(failedLine({ phase: 'ready', error: null })).toBeNull();
  });

  it.each([
    [null, NEVER_CHECKED],
    ['not a date', NEVER_CHECKED],
  ])('last checked %j', (stored, text) => {
    expect(lastCheckedText(stored, true)).toBe(text);
  });
});

describe('"Check for updates"', () => {
  const update: AvailableUpdate = { version: '0.2.0', currentVersion: '0.1.101', handle: {} };
  let toasts: [string, string][];
  let stage: ReturnType<typeof vi.fn<(u: AvailableUpdate) => Promise<StageOutcome>>>;
  const deps = (result: UpdateCheckResult | Error, store: CheckDeps['store'] = () => ({ phase: 'idle', version: null })): CheckDeps => ({
    check: () => (result instanceof Error ? Promise.reject(result) : Promise.resolve(result)),
    stage,
    store,
    now: () => new Date('2026-05-09T10:00:00Z'),
    toast: (type, message) => toasts.push([type, message]),
  });

  beforeEach(() => {
    toasts = [];
    stage = vi.fn<(u: AvailableUpdate) => Promise<StageOutcome>>().mockResolvedValue({ ok: true });
    localStorage.clear();
  });

  it.each<[string, UpdateCheckResult | Error, [string, string][]]>([
    ['unsupported', { status: 'unsupported' }, [['info', 'Update checks only run in the installed Corvane app.']]],
    ['failed', { status: 'failed', reason: 'offline', error: null }, [['error', "Couldn't check for updates: offline"]]],
    ['up to date', { status: 'up-to-date' }, [['success', "You're on the latest Corvane."]]],
    ['thrown', new Error('bridge gone'), [['error', 'Update check failed: bridge gone']]],
  ])('%s: one toast, and the time of the check is kept', async (_name, result, expected) => {
    await checkForUpdatesNow(() => {}, deps(result));
    expect(toasts).toEqual(expected);
    expect(localStorage.getItem('updater.lastChecked')).toBe('2026-05-09T10:00:00.000Z');
    expect(stage).not.toHaveBeenCalled();
  });

  it('downloads an available update and says when it is ready, or why not', async () => {
    await checkForUpdatesNow(() => {}, deps({ status: 'available', update }));
    stage.mockResolvedValueOnce({ ok: false, reason: 'disk full' });
    await checkForUpdatesNow(() => {}, deps({ status: 'available', update }));
    expect(stage).toHaveBeenCalledTimes(2);
    expect(toasts).toEqual([
      ['info', 'Corvane 0.2.0 is available — downloading…'],
      ['success', "Corvane 0.2.0 downloaded. Reopen Corvane to install — you don't need to restart your PC."],
      ['info', 'Corvane 0.2.0 is available — downloading…'],
      ['error', 'Update download failed: disk full'],
    ]);
  });

  it.each([
    ['downloading', [['info', 'Corvane 0.2.0 is available — downloading…']]],
    ['ready', [['success', "Corvane 0.2.0 downloaded. Reopen Corvane to install — you don't need to restart your PC."]]],
  ] as const)('the same version already %s in the background is not fetched twice', async (phase, expected) => {
    await checkForUpdatesNow(() => {}, deps({ status: 'available', update }, () => ({ phase, version: '0.2.0' })));
    expect(stage).not.toHaveBeenCalled();
    expect(toasts).toEqual(expected);
  });
});
