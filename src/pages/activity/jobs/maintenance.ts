import { wordFor } from '../../../shared/domain/countText';
// Texts and identifiers of the queue-maintenance actions.

/** The failed list is asked for at most this many records. */
export const FAILED_LIMIT = 100;

/** An identifier as the number the requeue call sends, or null when it is not a whole number. */
export function numericJobId(id: string): number | null {
  if (!/^\d+$/.test(id)) return null;
  const n = Number(id);
  return Number.isSafeInteger(n) ? n : null;
}

/** The numeric identifiers to requeue, and how many were left out as unreadable. */
export function requeueIds(ids: readonly string[]): { ids: number[]; skipped: number } {
  const out: number[] = [];
  for (const id of ids) {
    const n = numericJobId(id);
    if (n !== null) out.push(n);
  }
  return { ids: out, skipped: ids.length - out.length };
}

/** The failed count as shown: "100+" when the list came back full, since more may wait. */
export const failedCount = (n: number): string => (n >= FAILED_LIMIT ? `${FAILED_LIMIT}+` : String(n));

export function retryTexts(n: number) {
  const shown = failedCount(n);
  return {
    label: n > 0 ? `Retry failed (${shown})` : 'Retry failed',
    tooltip: n > 0 ? `Requeue ${shown} failed` : 'Nothing failed',
    confirmTitle: `Retry ${shown} failed ${wordFor(n, 'job')}?`,
  };
}

/** The success toast of a bulk requeue, saying how many identifiers could not be sent. */
export function requeuedText(updated: number, skipped: number): string {
  const base = `Requeued ${updated} ${wordFor(updated, 'job')}`;
  return skipped > 0 ? `${base} — ${skipped} skipped with an unreadable id` : base;
}
