import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { useLocation, useNavigationType } from 'react-router-dom';
import { DRAWN_WAIT_MS } from '../shared/components/scrollWhenDrawn';
import { ScrollMemory, scrollOnArrival } from './pageScroll';

const left = new ScrollMemory();

/** What the user does to scroll: a restore still waiting for the page to grow gives way to it. */
const USER_SCROLLS = ['wheel', 'touchstart', 'keydown', 'pointerdown'] as const;

/**
 * Scrolls to `top` once the page area is tall enough to get there: a page
 * returned to may still be drawing. Returns a cancel.
 */
function scrollWhenTall(el: HTMLElement, top: number): () => void {
  const started = performance.now();
  let frame = 0;
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const type of USER_SCROLLS) el.removeEventListener(type, stop);
  };
  const step = () => {
    el.scrollTop = top;
    if (el.scrollTop < top - 1 && performance.now() - started < DRAWN_WAIT_MS) frame = requestAnimationFrame(step);
    else stop();
  };
  for (const type of USER_SCROLLS) el.addEventListener(type, stop, { passive: true });
  step();
  return stop;
}

/** The page area (the scrolling main element) opens each page at its top and returns to where Back and Forward left it. */
export function usePageScroll(scroller: RefObject<HTMLElement | null>): void {
  const location = useLocation();
  const arrival = useNavigationType();
  const shown = useRef<{ key: string; pathname: string } | null>(null);

  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const keep = () => {
      if (shown.current) left.set(shown.current.key, el.scrollTop);
    };
    el.addEventListener('scroll', keep, { passive: true });
    return () => el.removeEventListener('scroll', keep);
  }, [scroller]);

  useLayoutEffect(() => {
    const el = scroller.current;
    const before = shown.current;
    shown.current = { key: location.key, pathname: location.pathname };
    if (!el || before?.key === location.key) return;
    const top = scrollOnArrival(arrival, before?.pathname ?? null, location.pathname, {
      leaving: before ? left.get(before.key) : undefined,
      arriving: left.get(location.key),
      now: el.scrollTop,
    });
    left.set(location.key, top);
    return scrollWhenTall(el, top);
  }, [scroller, location.key, location.pathname, arrival]);
}
