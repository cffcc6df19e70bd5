// The live tail: the board's socket, open while the page shows and the tail is
// live, its lines added to the buffer at most once per frame.
import { useCallback, useEffect, useRef } from 'react';
import { useBackendSocket } from '../realtime/socket';
import { useHour12 } from '../stores/clock';
import { useLogBuffer } from './buffer';
import { BUFFER_LINES, fromLive, type LogLine } from './lines';

export function useLiveTail(slug: string, live: boolean) {
  const hour12 = useHour12();
  const pending = useRef<LogLine[]>([]);
  const frame = useRef<number | null>(null);

  const flush = useCallback(() => {
    frame.current = null;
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
      // A hidden window draws no frames: keep no more than the buffer would.
      if (pending.current.length > BUFFER_LINES) pending.current.splice(0, pending.current.length - BUFFER_LINES);
      if (frame.current === null) frame.current = requestAnimationFrame(flush);
    },
    [hour12, flush],
  );

  // Whatever is waiting goes into the buffer when the page goes or the tail pauses.
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      flush();
    },
    [flush, live],
  );

  return useBackendSocket(`/ws/logs/${slug.toLowerCase()}`, { enabled: live, onMessage });
}
