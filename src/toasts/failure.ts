import { failureTextOrUnknown, isAbortError } from '../components/errorText';
import { addToast } from './store';

/**
 * A screen's own failure toast: "Couldn't <action>: <error text>", with "unknown error"
 * when the failure carries no text. A cancelled call shows none.
 */
export function toastFailure(action: string, error: unknown): void {
  if (isAbortError(error)) return;
  addToast('error', `Couldn't ${action}: ${failureTextOrUnknown(error)}`);
}
