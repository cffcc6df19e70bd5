import { confirmAction } from '../../../shared/confirm/store';
import { addToast } from '../../../shared/toasts/store';
import { failureMessage } from './format';

export interface Change<V> {
  mutate: (variables: V, callbacks: { onSuccess: () => void; onError: (e: unknown) => void }) => void;
}

/**
 * Asks first in the danger-styled confirmation; on yes runs the change, then
 * shows `done` (and calls `after`) or "Failed: <message>".
 */
export async function confirmAndRun<V>(
  ask: { title: string; message: string; confirmLabel: string },
  change: Change<V>,
  variables: V,
  done: string,
  after?: () => void,
): Promise<void> {
  if (!(await confirmAction({ ...ask, isDangerous: true }))) return;
  change.mutate(variables, {
    onSuccess: () => {
      addToast('success', done);
      after?.();
    },
    onError: (err) => addToast('error', failureMessage('Failed', err)),
  });
}
