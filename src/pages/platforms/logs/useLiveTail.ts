// The live tail: the board's socket, open while the page shows and the tail is
// live, its lines added to the buffer in batches.
import { useCallback } from 'react';
import { BUFFER_LINES, fromLive, type LogLine } from '../../../shared/domain/logLines';
import { useLiveLines } from '../../../shared/realtime/useLiveLines';
import { useHour12 } from '../../../shared/stores/clock';
import { useLogBuffer } from './buffer';

export function useLiveTail(slug: string, live: boolean) {
  const hour12 = useHour12();
  const toLine = useCallback((message: unknown) => fromLive(message, hour12), [hour12]);
  const append = useCallback((lines: LogLine[]) => useLogBuffer.getState().append(slug, lines), [slug]);
  return useLiveLines(`/ws/logs/${slug.toLowerCase()}`, live, toLine, append, BUFFER_LINES);
}
