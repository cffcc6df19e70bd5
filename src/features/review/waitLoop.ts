// The wait loop: one held request at a time for as long as review mode is on.
import { HOLD_MS, PROBE_MS, waitingSummary, type ReviewSummary } from './review';

export const RETRY_PAUSE_MS = 2000;

export interface WaitLoopDeps {
  /** One wait request held for up to `holdMs`; rejects when it fails or is aborted. */
  wait: (holdMs: number, signal: AbortSignal) => Promise<unknown>;
  /** Called with every answer's waiting summary, never after the loop was stopped. */
  onSummary: (summary: ReviewSummary | null) => void;
}

function pause(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener('abort', done, { once: true });
    function done() {
      clearTimeout(timer);
      signal.removeEventListener('abort', done);
      resolve();
    }
  });
}

/**
 * Probes once, then holds requests back to back, pausing 2 s after a failure.
 * The returned function stops it: the request under way is abandoned and
 * nothing arrives after that.
 */
export function startReviewWait({ wait, onSummary }: WaitLoopDeps): () => void {
  const controller = new AbortController();
  const { signal } = controller;

  void (async () => {
    try {
      const state = await wait(PROBE_MS, signal);
      if (!signal.aborted) onSummary(waitingSummary(state));
    } catch {
      // The probe's failure is ignored: the holds follow at once.
    }
    while (!signal.aborted) {
      try {
        const state = await wait(HOLD_MS, signal);
        if (signal.aborted) break;
        onSummary(waitingSummary(state));
      } catch {
        if (signal.aborted) break;
        await pause(RETRY_PAUSE_MS, signal);
      }
    }
  })();

  return () => controller.abort();
}
