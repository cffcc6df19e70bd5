// "Check answers": the status line and the four ways to resolve a flagged answer.
import { countOf } from '../../shared/domain/countText';
import type { AnswerCheck, Verdict } from '../../shared/domain/answerCheck';
import { formatWhen } from './format';

export const FIX_ONCE = 'Fix an answer once and every later form uses the fix.';
const RUNS_BY_ITSELF = 'It also runs by itself after your runs finish.';

/** The line under the header, from what the check last reported. */
export function statusLine({ counts, status }: Pick<AnswerCheck, 'counts' | 'status'>, hour12: boolean): string {
  let line = '';
  if (status.running) {
    line = status.total > 0 ? `Checking… ${status.reviewed} of ${status.total} answers so far.` : 'Checking your answers…';
  } else if (status.error) {
    line = status.error;
  } else if (counts.lastReviewedAt) {
    line = `Last checked ${formatWhen(counts.lastReviewedAt, hour12)}.`;
  }
  if (!status.running && counts.pending > 0) line = `${line} ${countOf(counts.pending, 'answer')} not checked yet.`.trim();
  return `${line || RUNS_BY_ITSELF} ${FIX_ONCE}`;
}

export const VERDICT_BADGES: Readonly<Record<Verdict, string>> = { wrong: 'Looks wrong', check: 'Worth a look' };

export type Resolution = 'accept_suggestion' | 'edit' | 'keep' | 'forget';

export const RESOLUTION_TOASTS: Readonly<Record<Resolution, string>> = {
  accept_suggestion: 'Saved — later forms use the suggested answer.',
  edit: 'Saved — later forms use your answer.',
  keep: 'Kept as it is.',
  forget: 'Forgotten — the next form will ask the AI again.',
};

/** The resolve call's body: the answer goes only with an edit. */
export function resolveBody(action: Resolution, answer?: string): { action: Resolution; answer?: string } {
  return action === 'edit' ? { action, answer: (answer ?? '').trim() } : { action };
}

/** Whether the three figures show. */
export const showFigures = ({ counts }: Pick<AnswerCheck, 'counts'>) => counts.wrong > 0 || counts.check > 0 || counts.pending > 0;
