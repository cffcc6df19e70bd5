// The shown lines, drawn a screenful at a time, following the end while
// auto-scroll is on.
import { useVirtualizer } from '@tanstack/react-virtual';
import { useEffect, useLayoutEffect, useRef } from 'react';
import type { LogLine } from '../domain/logLines';
import './logList.css';

export const ROW_PX = 20;
/** Within this of the end, a scroll by hand turns auto-scroll on; further away, off. */
const AT_END_PX = 10;
/** A scroll this soon after the user's wheel, key or pointer counts as theirs. */
const USER_SCROLL_MS = 800;
/** Lines that come sooner than this after the last are followed at once: a smooth scroll would not end in time. */
const SMOOTH_MS = 800;
/** Only this many new lines are followed smoothly; more at once (a busy page's late batch too). */
const SMOOTH_LINES = 1;
/** How long before a gesture the end it scrolls to may have been taken: a busy machine draws late. */
const GESTURE_LAG_MS = 1000;
/** How long the list's past heights are kept. */
const HEIGHT_LOG_MS = 5000;

export interface HeightAt {
  at: number;
  height: number;
}

/**
 * The end a scroll set off at `at` may be headed for: the smallest height the list
 * had from a moment before then on (the browser takes the end from the last frame
 * it drew), or `now` when nothing is known.
 */
export function endAtGesture(log: readonly HeightAt[], at: number, now: number): number {
  const from = at - GESTURE_LAG_MS;
  let end = now;
  let before: number | null = null;
  for (const entry of log) {
    if (entry.at <= from) before = entry.height;
    else end = Math.min(end, entry.height);
  }
  return before === null ? end : Math.min(end, before);
}

interface Props {
  lines: readonly LogLine[];
  autoScroll: boolean;
  onAutoScroll: (on: boolean) => void;
}

export function LogList({ lines, autoScroll, onAutoScroll }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const userAt = useRef(-Infinity);
  const pointerDown = useRef(false);
  const followedAt = useRef(-Infinity);
  /** When the user last scrolled up: following the end then would cut their scroll short. */
  const userUpAt = useRef(-Infinity);
  /** The end the user's last wheel, key or scrollbar grab may have scrolled for. */
  const gestureEnd = useRef(Infinity);
  /** The list's height at each change of the lines lately. */
  const heightLog = useRef<HeightAt[]>([]);
  /** The list's height before the latest lines and now: a scroll by hand may have ended at either. */
  const heights = useRef({ before: 0, now: 0 });
  const lastTop = useRef(0);
  const following = useRef(autoScroll);
  const rows = useVirtualizer({
    count: lines.length,
    getScrollElement: () => box.current,
    estimateSize: () => ROW_PX,
    overscan: 12,
  });

  // Every change of the shown lines scrolls to the last one while auto-scroll is on:
  // smoothly when a line or two comes now and then, at once otherwise (a smooth
  // scroll restarted by every batch falls further behind with each).
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    heights.current = { before: heights.current.now, now: el.scrollHeight };
    const now = performance.now();
    const log = heightLog.current;
    log.push({ at: now, height: el.scrollHeight });
    while (log.length > 1 && log[1].at < now - HEIGHT_LOG_MS) log.shift();
    const userScrolling = pointerDown.current || now - userAt.current <= USER_SCROLL_MS;
    if (!autoScroll && following.current && !userScrolling) {
      // Switched off, not by the user's scrolling: a smooth scroll of ours under way stops where it is.
      el.scrollTo({ top: el.scrollTop, behavior: 'instant' });
    }
    following.current = autoScroll;
    if (!autoScroll || lines.length === 0) return;
    if (pointerDown.current || now - userUpAt.current <= USER_SCROLL_MS) return;
    const behind = el.scrollHeight - el.scrollTop - el.clientHeight;
    const smooth = now - followedAt.current >= SMOOTH_MS && behind <= SMOOTH_LINES * ROW_PX;
    followedAt.current = now;
    el.scrollTo({ top: el.scrollHeight, behavior: smooth ? 'smooth' : 'instant' });
  }, [lines, autoScroll]);

  useEffect(() => {
    const el = box.current;
    if (!el) return;
    const mark = (e: Event) => {
      userAt.current = performance.now();
      gestureEnd.current = endAtGesture(heightLog.current, e.timeStamp, el.scrollHeight);
    };
    const markWay = (e: Event, up: boolean) => {
      mark(e);
      userUpAt.current = up ? userAt.current : -Infinity;
    };
    const wheel = (e: WheelEvent) => markWay(e, e.deltaY < 0);
    const key = (e: KeyboardEvent) => markWay(e, ['ArrowUp', 'PageUp', 'Home'].includes(e.key));
    const down = (e: PointerEvent) => {
      pointerDown.current = true;
      mark(e);
    };
    const up = () => (pointerDown.current = false);
    const onScroll = () => {
      // Only the user's own scrolling decides; the smooth scroll to the end does not.
      const downward = el.scrollTop > lastTop.current;
      lastTop.current = el.scrollTop;
      // With auto-scroll off nothing but the user scrolls down, however late a busy
      // machine draws the end of their scroll.
      const theirs = pointerDown.current || performance.now() - userAt.current <= USER_SCROLL_MS;
      if (!theirs && !(downward && !following.current)) return;
      // While lines pour in, a scroll down ends where the end was when the user set off
      // (or just before the latest lines): reaching that counts as the end too.
      const end = downward
        ? Math.min(el.scrollHeight, heights.current.before > 0 ? heights.current.before : Infinity, gestureEnd.current)
        : el.scrollHeight;
      onAutoScroll(end - el.scrollTop - el.clientHeight <= AT_END_PX);
    };
    el.addEventListener('wheel', wheel, { passive: true });
    el.addEventListener('touchmove', mark, { passive: true });
    el.addEventListener('keydown', key);
    el.addEventListener('pointerdown', down);
    window.addEventListener('pointerup', up);
    el.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      el.removeEventListener('wheel', wheel);
      el.removeEventListener('touchmove', mark);
      el.removeEventListener('keydown', key);
      el.removeEventListener('pointerdown', down);
      window.removeEventListener('pointerup', up);
      el.removeEventListener('scroll', onScroll);
    };
  }, [onAutoScroll]);

  return (
    <div className="log-view" ref={box} tabIndex={0} role="log" aria-label="Log lines" data-testid="log-view">
      <div className="log-rows" style={{ height: rows.getTotalSize() }}>
        {rows.getVirtualItems().map((row) => {
          const line = lines[row.index];
          return (
            <div
              key={row.key}
              className={`log-line log-line--${line.level}`}
              style={{ transform: `translateY(${row.start}px)` }}
              data-index={row.index}
            >
              {line.text}
            </div>
          );
        })}
      </div>
    </div>
  );
}
