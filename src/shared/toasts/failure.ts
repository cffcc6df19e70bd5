import { failureText, failureTextOrUnknown, isAbortError } from '../api/errorText';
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

const ENDS_SENTENCE = /[.!?…]$/;
const asSentence = (text: string) => (ENDS_SENTENCE.test(text) ? text : `${text}.`);

/**
 * A fixed failure text with the failure's reason after it: "Could not start Dice. <reason>."
 * after a text that ends a sentence, "Failed to save profile: <reason>" after one that does
 * not; the text alone when the failure carries no reason.
 */
export function withReason(text: string, error: unknown): string {
  const reason = failureText(error).trim();
  if (!reason) return text;
  return ENDS_SENTENCE.test(text) ? `${text} ${asSentence(reason)}` : `${text}: ${reason}`;
}

/**
 * "Failed: <reason>." followed by what did not happen ("The answer was not deleted."): the
 * reason alone does not say which action failed.
 */
export const failedText = (error: unknown, outcome: string): string =>
  `Failed: ${asSentence(failureTextOrUnknown(error).trim() || 'unknown error')} ${outcome}`;

/** A failure handler that toasts `failedText`. A cancelled call shows none. */
export const failedSo =
  (outcome: string) =>
  (error: unknown): void => {
    if (isAbortError(error)) return;
    addToast('error', failedText(error, outcome));
  };
