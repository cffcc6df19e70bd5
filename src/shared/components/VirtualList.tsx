// A long list that draws only the rows near the view. It scrolls with the page:
// the nearest scrolling ancestor is its scroll element, and rows may have any height.
import { defaultRangeExtractor, useVirtualizer, type Range } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { scrollParent } from './scrollParent';

export interface VirtualListProps<T> {
  items: readonly T[];
  getKey: (item: T) => string;
  /** A guess of a row's height; rows are measured once drawn. */
  estimateSize: number;
  renderItem: (item: T, index: number) => ReactNode;
  className?: string;
  /** Space between rows in pixels. */
  gap?: number;
  'aria-label'?: string;
}

/** Where the list starts inside its scroll element's content. */
function offsetWithin(list: HTMLElement, scroller: HTMLElement): number {
  return Math.round(list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
}

export function VirtualList<T>({ items, getKey, estimateSize, renderItem, className, gap = 0, ...aria }: VirtualListProps<T>) {
  const listRef = useRef<HTMLUListElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);

  useLayoutEffect(
    () => setScroller(scrollParent(listRef.current) ?? (document.scrollingElement as HTMLElement | null) ?? document.documentElement),
    [],
  );

  // What stands above the list can change height (a form opens, fonts arrive).
  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list || !scroller) return;
    const place = () => setMargin(offsetWithin(list, scroller));
    place();
    if (typeof ResizeObserver === 'undefined' || !list.parentElement) return;
    const observer = new ResizeObserver(place);
    observer.observe(list.parentElement);
    return () => observer.disconnect();
  }, [scroller]);

  // The virtualizer lays out every row again whenever these change: they change with the list alone.
  const keyOf = useRef(getKey);
  keyOf.current = getKey;
  const getItemKey = useCallback((index: number) => keyOf.current(items[index]), [items]);
  const estimate = useCallback(() => estimateSize, [estimateSize]);

  // A new list first draws the rows in view and the rows already drawn; the rows beyond
  // the view follow once that frame is shown, so a search or a keystroke redraws in
  // the time of a few rows.
  const [settled, setSettled] = useState(items);
  const fresh = settled !== items;
  const drawn = useRef<Map<string | number | bigint, HTMLLIElement>>(new Map());
  const rangeExtractor = useCallback(
    (range: Range) => {
      const all = defaultRangeExtractor(range);
      if (!fresh) return all;
      return all.filter((i) => (i >= range.startIndex && i <= range.endIndex) || drawn.current.has(getItemKey(i)));
    },
    [fresh, getItemKey],
  );
  useEffect(() => {
    if (!fresh) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setSettled(items));
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [fresh, items]);

  const virtualizer = useVirtualizer<HTMLElement, HTMLLIElement>({
    count: items.length,
    getScrollElement: () => scroller,
    estimateSize: estimate,
    getItemKey,
    overscan: 6,
    rangeExtractor,
    gap,
    scrollMargin: margin,
  });
  drawn.current = virtualizer.elementsCache;

  return (
    <ul ref={listRef} className={className} style={{ position: 'relative', height: virtualizer.getTotalSize() }} {...aria}>
      {virtualizer.getVirtualItems().map((row) => (
        <li
          key={row.key}
          data-index={row.index}
          ref={virtualizer.measureElement}
          aria-setsize={items.length}
          aria-posinset={row.index + 1}
          style={{ position: 'absolute', top: 0, left: 0, width: '100%', transform: `translateY(${row.start - margin}px)` }}
        >
          {renderItem(items[row.index], row.index)}
        </li>
      ))}
    </ul>
  );
}
