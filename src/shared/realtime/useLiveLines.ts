// A socket of many small messages: each becomes an item (or nothing), and the
// items are handed on in batches, ten times a second at most, so a burst of
// messages does not redraw the page once per message.
import { useCallback, useEffect, useRef } from 'react';
import { useBackendSocket } from './socket';

/** Hundreds of messages a second arrive; the page hears of them this often at most. */
export const BATCH_MS = 100;

export function useLiveLines<T>(
  path: string,
  live: boolean,
  toItem: (message: unknown) => T | null,
  onItems: (items: T[]) => void,
  /** No more than this many wait for the next batch (a hidden window runs no timers on time). */
  keep: number,
) {
  const pending = useRef<T[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const handOn = useRef(onItems);
  handOn.current = onItems;

  const flush = useCallback(() => {
    timer.current = null;
    const items = pending.current;
    if (items.length === 0) return;
    pending.current = [];
    handOn.current(items);
  }, []);

  const onMessage = useCallback(
    (message: unknown) => {
      const item = toItem(message);
      if (item === null) return;
      pending.current.push(item);
      if (pending.current.length > keep) pending.current.splice(0, pending.current.length - keep);
      if (timer.current === null) timer.current = setTimeout(flush, BATCH_MS);
    },
    [toItem, keep, flush],
  );

  // Whatever is waiting is handed on when the page goes or the tail pauses.
  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
      flush();
    },
    [flush, live, path],
  );

  return useBackendSocket(path, { enabled: live, onMessage });
}
