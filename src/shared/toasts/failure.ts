import { failureTextOrUnknown, isAbortError } from '../api/errorText';
import { addToast } from './store';

/**
 * A screen's own failure toast: "Couldn't <action>: <error text>", with "unknown error"
 * when the failure carries no text. A cancelled call shows none.
 */
export function toastFailure(action: string, error: unknown): void {
  failedWith(`Couldn't ${action}`)(error);
}

/**
 * A failure handler that toasts the screen's own words before the error's text
 * ("Cleanup failed: <error text>"). A cancelled call shows none.
 *   cleanup.mutate(days, { onError: failedWith('Cleanup failed') });
 */
export const failedWith =
  (words: string) =>
  (error: unknown): void => {
    if (isAbortError(error)) return;
    addToast('error', `${words}: ${failureTextOrUnknown(error)}`);
  };
