// The live tail: the board's socket, open while the page shows and the tail is
// live, its lines added to the buffer in batches, ten times a second at most.
import { useCallback, useEffect, useRef } from 'react';
import { useBackendSocket } from '../realtime/socket';
import { useHour12 } from '../stores/clock';
import { useLogBuffer } from './buffer';
import { BUFFER_LINES, fromLive, type LogLine } from './lines';

/** Hundreds of lines a second arrive; the page redraws for them this often at most. */
const BATCH_MS = 100;

export function useLiveTail(slug: string, live: boolean) {
  const hour12 = useHour12();
  const pending = useRef<LogLine[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const flush = useCallback(() => {
    timer.current = null;
    const lines = pending.current;
    if (lines.length === 0) return;
    pending.current = [];
    useLogBuffer.getState().append(slug, lines);
  }, [slug]);

  const onMessage = useCallback(
    (message: unknown) => {
      const line = fromLive(message, hour12);
      if (!line) return;
      pending.current.push(line);
      // Never more waiting than the buffer would keep.
      if (pending.current.length > BUFFER_LINES) pending.current.splice(0, pending.current.length - BUFFER_LINES);
      if (timer.current === null) timer.current = setTimeout(flush, BATCH_MS);
    },
    [hour12, flush],
  );

  // Whatever is waiting goes into the buffer when the page goes or the tail pauses.
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
      flush();
    },
    [flush, live],
  );

  return useBackendSocket(`/ws/logs/${slug.toLowerCase()}`, { enabled: live, onMessage });
}
