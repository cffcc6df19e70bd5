import { describe, expect, it, vi } from 'vitest';
import { toBoardRecords, type BoardRecord } from '../../shared/domain/boards';
import { batchToast, runPaletteAction, stopAllConfirmation, type PaletteDeps } from './commands';
import { paletteEntries, rankEntries, type PaletteAction } from './entries';

const boards = toBoardRecords({ dice: { status: 'running' }, linkedin: { status: 'running' }, indeed: { status: 'paused' } });
const entries = paletteEntries(boards);
const labels = (query: string) => rankEntries(entries, query).flatMap((s) => s.entries.map((e) => e.label));
const groups = (query: string) => rankEntries(entries, query).map((s) => s.group);

describe('the entries', () => {
  it('list pages, four commands per board in the list\'s order, then the global ones', () => {
    expect(groups('')).toEqual(['Navigation', 'Platforms', 'Global']);
    expect(labels('').slice(16, 24)).toEqual([
      'Start Indeed', 'Pause Indeed', 'Stop Indeed', 'Open Indeed logs',
      'Start Dice', 'Pause Dice', 'Stop Dice', 'Open Dice logs',
    ]);
    expect(labels('').slice(-3)).toEqual(['Start all platforms', 'Stop all platforms', 'Toggle theme']);
    expect(rankEntries(paletteEntries([]), '').map((s) => s.group)).toEqual(['Navigation', 'Global']);
    // A list not yet read would make "Start all" claim that everything already runs.
    const unknown = rankEntries(paletteEntries(undefined), '');
    expect(unknown.at(-1)?.entries.map((e) => e.label)).toEqual(['Toggle theme']);
  });

  it.each<[string, string, PaletteAction]>([
    ['Jobs', 'Jobs', { kind: 'navigate', to: '/analytics?tab=jobs' }],
    ['AI Voice', 'AI Voice', { kind: 'navigate', to: '/generators?tab=ai-voice' }],
    ['System logs', 'System logs', { kind: 'navigate', to: '/database?tab=logs' }],
    ['Open ZipRecruiter logs', 'Open ZipRecruiter logs', { kind: 'navigate', to: '/platforms/ziprecruiter/logs' }],
  ])('%s goes where it says', (query, label, action) => {
    expect(entries.find((e) => e.label === label)?.action).toEqual(action);
    expect(labels(query)[0]).toBe(label);
  });
});

describe('ranking', () => {
  it.each<[string, string[]]>([
    // Exact and leading matches first, then word starts, then anywhere, then letters in order.
    ['dash', ['Dashboard']],
    ['settings', ['Settings']],
    ['stop dice', ['Stop Dice']],
    ['theme', ['Toggle theme']],
    ['logs', ['System logs', 'Open Indeed logs', 'Open Dice logs']],
    ['pip', ['Pipeline']],
    ['tgth', ['Toggle theme']],
    ['rsk', ['Risk check']],
    ['zip', ['Start ZipRecruiter', 'Pause ZipRecruiter', 'Stop ZipRecruiter', 'Open ZipRecruiter logs']],
  ])('"%s" puts %o first', (query, first) => {
    expect(labels(query).slice(0, first.length)).toEqual(first);
  });

  it('puts a group where its best entry ranks, and finds nothing for nonsense', () => {
    expect(groups('start')).toEqual(['Platforms', 'Global', 'Navigation']);
    expect(rankEntries(entries, 'zzqx')).toEqual([]);
  });
});

describe('batch toasts', () => {
  it.each<['start' | 'stop', number, number, string, string]>([
    ['start', 1, 0, 'success', 'Started 1 platform.'],
    ['start', 3, 0, 'success', 'Started 3 platforms.'],
    ['start', 0, 1, 'error', "Couldn't start 1 platform."],
    ['start', 0, 2, 'error', "Couldn't start 2 platforms."],
    ['start', 2, 1, 'error', 'Started 2, but 1 failed.'],
    ['stop', 2, 0, 'success', 'Stopped 2 platforms.'],
    ['stop', 0, 1, 'error', "Couldn't stop 1 platform."],
    ['stop', 1, 2, 'error', 'Stopped 1, but 2 failed.'],
  ])('%s: %d ok, %d failed', (verb, ok, failed, type, message) => {
    expect(batchToast(verb, ok, failed)).toEqual({ type, message });
  });
});

describe('commands', () => {
  function deps(list: BoardRecord[], { failing = [] as string[], confirmed = true } = {}) {
    const toasts: string[] = [];
    const d: PaletteDeps = {
      run: vi.fn(async (slug: string) => {
        if (failing.includes(slug)) throw new Error(`${slug} is already running`);
      }),
      confirm: vi.fn(async () => confirmed),
      navigate: vi.fn(),
      toast: (type, message) => toasts.push(`${type}: ${message}`),
      toggleTheme: vi.fn(),
      boards: list,
    };
    return { d, toasts };
  }

  it('"Start all platforms" starts every board not running and reports one failure of three', async () => {
    const list = toBoardRecords({ dice: { status: 'running' }, linkedin: { status: 'running' }, indeed: { status: 'running' }, glassdoor: { status: 'running' } });
    const { d, toasts } = deps(list, { failing: ['wellfound'] });
    await runPaletteAction({ kind: 'start-all' }, d);
    expect(vi.mocked(d.run).mock.calls).toEqual([
      ['ziprecruiter', 'start'],
      ['wellfound', 'start'],
      ['careerbuilder', 'start'],
    ]);
    expect(toasts).toEqual(['error: Started 2, but 1 failed.']);
  });

  it.each<[string, Record<string, { status: string }>, string | null, string[]]>([
    ['two running', { dice: { status: 'running' }, linkedin: { status: 'running' } }, 'Stop all 2 platforms?', ['success: Stopped 2 platforms.']],
    ['one running', { dice: { status: 'running' } }, 'Stop Dice?', ['success: Stopped 1 platform.']],
    ['none running', { dice: { status: 'paused' } }, null, ['info: Nothing running to stop.']],
  ])('"Stop all platforms" with %s', async (_name, status, title, toastsAfter) => {
    const { d, toasts } = deps(toBoardRecords(status));
    await runPaletteAction({ kind: 'stop-all' }, d);
    if (title) {
      expect(d.confirm).toHaveBeenCalledWith(stopAllConfirmation(toBoardRecords(status).filter((b) => b.status === 'active')));
      expect(vi.mocked(d.confirm).mock.calls[0][0]).toMatchObject({
        title,
        message: 'Stopping ends every running session — any in-progress application is abandoned.',
        confirmLabel: 'Stop all',
        cancelLabel: 'Keep running',
        isDangerous: true,
      });
    } else {
      expect(d.confirm).not.toHaveBeenCalled();
    }
    expect(toasts).toEqual(toastsAfter);
  });

  it('a declined stop sends nothing; nothing to start says so', async () => {
    const running = toBoardRecords(Object.fromEntries(['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'].map((s) => [s, { status: 'running' }])));
    const { d, toasts } = deps(running, { confirmed: false });
    await runPaletteAction({ kind: 'stop-all' }, d);
    await runPaletteAction({ kind: 'stop', board: running[1] }, d);
    await runPaletteAction({ kind: 'start-all' }, d);
    expect(d.run).not.toHaveBeenCalled();
    expect(toasts).toEqual(['info: Nothing to start — every platform is already running.']);
    expect(vi.mocked(d.confirm).mock.calls[1][0]).toMatchObject({ title: 'Stop Dice?', confirmLabel: 'Stop', cancelLabel: 'Keep running' });
  });

  it.each<['start' | 'pause' | 'stop', boolean, string]>([
    ['start', false, 'success: Dice started.'],
    ['pause', false, 'success: Dice paused.'],
    ['stop', false, 'success: Dice stopped.'],
    ['start', true, "error: Couldn't start Dice: dice is already running"],
    ['pause', true, "error: Couldn't pause Dice: dice is already running"],
    ['stop', true, "error: Couldn't stop Dice: dice is already running"],
  ])('"%s Dice" (failing: %s)', async (kind, failing, toast) => {
    const { d, toasts } = deps(boards, { failing: failing ? ['dice'] : [] });
    await runPaletteAction({ kind, board: boards[1] }, d);
    expect(toasts).toEqual([toast]);
  });
});
