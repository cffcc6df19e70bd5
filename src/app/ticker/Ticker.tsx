// The verse ticker at the foot of the window: one verse at a time, right to left.
import { useEffect, useMemo, useRef, useState } from 'react';
import { crossingSeconds, dailyOrder, epochDay, FALLBACK_WIDTH, VERSES } from './verses';
import './ticker.css';

const reducedMotion = () => document.documentElement.getAttribute('data-motion') === 'reduced';

export default function Ticker() {
  const verses = useMemo(() => dailyOrder(VERSES, epochDay(new Date())), []);
  const [index, setIndex] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const line = useRef<HTMLSpanElement>(null);

  useEffect(() => {
    const el = line.current;
    if (!el) return;
    const width = box.current?.clientWidth || FALLBACK_WIDTH;
    const ms = crossingSeconds(width, el.scrollWidth) * 1000;
    const next = () => setIndex((i) => (i + 1) % verses.length);
    if (reducedMotion() || typeof el.animate !== 'function') {
      const t = setTimeout(next, ms);
      return () => clearTimeout(t);
    }
    const run = el.animate(
      [{ transform: `translateX(${width}px)` }, { transform: `translateX(${-el.scrollWidth}px)` }],
      { duration: ms, easing: 'linear', fill: 'both' },
    );
    run.onfinish = next;
    return () => {
      run.onfinish = null;
      run.cancel();
    };
  }, [index, verses]);

  const verse = verses[index];
  return (
    <div className="ticker" ref={box} role="marquee" aria-label="Verse of the moment">
      <span className="ticker-line" ref={line} key={index}>
        <em>{verse.text}</em> — {verse.reference}
      </span>
    </div>
  );
}
