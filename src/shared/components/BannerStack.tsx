import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';

/**
 * Banners above a page's content, which come and go as the backend's state
 * changes. While the pointer is over the page area (the main element) the
 * stack keeps the height it had when the pointer came, so nothing under the
 * pointer moves: a banner that goes leaves its space empty, one that comes is
 * held out of sight. Once the pointer leaves the page, the stack takes its own
 * height again. The keyboard alone holds nothing.
 */
export function BannerStack({ className, children }: { className?: string; children: ReactNode }) {
  const stack = useRef<HTMLDivElement>(null);
  const [held, setHeld] = useState<number | null>(null);
  const holding = useRef(false);

  useEffect(() => {
    const el = stack.current;
    const area = el?.closest('main');
    if (!el || !area) return;
    // The pointer moving over the page holds the stack; a page that opens under a still pointer takes its banners first.
    const hold = () => {
      if (holding.current) return;
      holding.current = true;
      setHeld(el.offsetHeight);
    };
    const release = () => {
      holding.current = false;
      setHeld(null);
    };
    area.addEventListener('pointermove', hold, { passive: true });
    area.addEventListener('pointerleave', release);
    return () => {
      area.removeEventListener('pointermove', hold);
      area.removeEventListener('pointerleave', release);
    };
  }, []);

  // Held empty, it stays out of the layout (no gap beside it); held open, it keeps its box even when its banners are gone.
  const style: CSSProperties | undefined =
    held === null ? undefined : held === 0 ? { display: 'none' } : { display: 'flex', height: held, overflow: 'hidden' };
  return (
    <div ref={stack} className={className ? `banner-stack ${className}` : 'banner-stack'} style={style}>
      {children}
    </div>
  );
}
