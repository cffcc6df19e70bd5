// What a row's action does on the board list page, with the page's own toasts.
import { confirmStop, startBlock, type BoardRecord, type Readiness, type RunAction } from '../../shared/domain/boards';
import { withReason } from '../../shared/toasts/failure';
import type { ToastType } from '../../shared/toasts/store';
import type { RowAction } from './stages';

export interface RowActionDeps {
  readiness: Readiness;
  run: (slug: string, action: RunAction) => Promise<void>;
  acknowledge: (slug: string, name: string) => Promise<boolean>;
  confirmStop: typeof confirmStop;
  toast: (type: ToastType, message: string) => void;
  navigate: (to: string) => void;
}

const OUTCOME: Record<RunAction, { done: string; verb: string }> = {
  start: { done: 'started', verb: 'start' },
  resume: { done: 'resumed', verb: 'resume' },
  pause: { done: 'paused', verb: 'pause' },
  stop: { done: 'stopped', verb: 'stop' },
};

/** Runs a start, resume, pause or stop from a row; sign-in and the cap are links and never come here. */
export async function runRowAction(action: RowAction, b: BoardRecord, deps: RowActionDeps): Promise<void> {
  let call: RunAction;
  switch (action) {
    case 'start':
    case 'try-again': {
      const block = startBlock(b.slug, deps.readiness);
      if (block) {
        deps.toast('error', block.message);
        deps.navigate(block.to);
        return;
      }
      if (!(await deps.acknowledge(b.slug, b.name))) return;
      call = 'start';
      break;
    }
    case 'stop':
    case 'force-stop':
      if (!(await deps.confirmStop(b.name, b.status))) return;
      call = 'stop';
      break;
    case 'pause':
    case 'resume':
      call = action;
      break;
    default:
      return;
  }
  try {
    await deps.run(b.slug, call);
    deps.toast('success', `${b.name} ${OUTCOME[call].done}.`);
  } catch (error) {
    deps.toast('error', withReason(`Could not ${OUTCOME[call].verb} ${b.name}.`, error));
  }
}
