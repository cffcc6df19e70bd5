// What each palette entry does once chosen (the palette has closed by then).
import { failureTextOrUnknown } from '../../shared/api/errorText';
import type { ConfirmRequest } from '../../shared/confirm/store';
import { stopConfirmation, type BoardRecord, type RunAction } from '../../shared/domain/boards';
import type { ToastType } from '../../shared/toasts/store';
import type { PaletteAction } from './entries';
import { countOf } from '../../shared/domain/countText';

export interface PaletteDeps {
  /** A board's run action; rejects with the failure. */
  run: (slug: string, action: RunAction) => Promise<void>;
  confirm: (request: ConfirmRequest) => Promise<boolean>;
  navigate: (to: string) => void;
  toast: (type: ToastType, message: string) => void;
  toggleTheme: () => void;
  /** The board list as it is now. */
  boards: readonly BoardRecord[];
}

/** The toast after starting or stopping several boards at once. */
export function batchToast(verb: 'start' | 'stop', ok: number, failed: number): { type: ToastType; message: string } {
  const done = verb === 'start' ? 'Started' : 'Stopped';
  if (failed === 0) return { type: 'success', message: `${done} ${countOf(ok, 'platform')}.` };
  if (ok === 0) return { type: 'error', message: `Couldn't ${verb} ${countOf(failed, 'platform')}.` };
  return { type: 'error', message: `${done} ${ok}, but ${failed} failed.` };
}

/** The question before stopping every running board. */
export function stopAllConfirmation(running: readonly BoardRecord[]): ConfirmRequest {
  return {
    title: running.length === 1 ? `Stop ${running[0].name}?` : `Stop all ${running.length} platforms?`,
    message: 'Stopping ends every running session — any in-progress application is abandoned.',
    confirmLabel: 'Stop all',
    cancelLabel: 'Keep running',
    isDangerous: true,
  };
}

async function runAll(deps: PaletteDeps, boards: readonly BoardRecord[], action: 'start' | 'stop') {
  const results = await Promise.allSettled(boards.map((b) => deps.run(b.slug, action)));
  const failed = results.filter((r) => r.status === 'rejected').length;
  const { type, message } = batchToast(action, results.length - failed, failed);
  deps.toast(type, message);
}

async function runOne(deps: PaletteDeps, board: BoardRecord, action: 'start' | 'pause' | 'stop') {
  const done = { start: 'started', pause: 'paused', stop: 'stopped' }[action];
  try {
    await deps.run(board.slug, action);
    deps.toast('success', `${board.name} ${done}.`);
  } catch (error) {
    deps.toast('error', `Couldn't ${action} ${board.name}: ${failureTextOrUnknown(error)}`);
  }
}

export async function runPaletteAction(action: PaletteAction, deps: PaletteDeps): Promise<void> {
  switch (action.kind) {
    case 'navigate':
      deps.navigate(action.to);
      return;
    case 'toggle-theme':
      deps.toggleTheme();
      return;
    case 'start':
    case 'pause':
      return runOne(deps, action.board, action.kind);
    case 'stop':
      if (await deps.confirm(stopConfirmation(action.board.name, action.board.status))) {
        await runOne(deps, action.board, 'stop');
      }
      return;
    case 'start-all': {
      const idle = deps.boards.filter((b) => b.status !== 'active');
      if (idle.length === 0) deps.toast('info', 'Nothing to start — every platform is already running.');
      else await runAll(deps, idle, 'start');
      return;
    }
    case 'stop-all': {
      const running = deps.boards.filter((b) => b.status === 'active');
      if (running.length === 0) deps.toast('info', 'Nothing running to stop.');
      else if (await deps.confirm(stopAllConfirmation(running))) await runAll(deps, running, 'stop');
      return;
    }
  }
}
