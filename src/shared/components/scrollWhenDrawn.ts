// Brings an element into view once it is drawn: right after a navigation, what
// a page scrolls to may still be loading.

/** Past this the element is taken to be missing, and nothing scrolls. */
export const DRAWN_WAIT_MS = 5000;

/** Looks for the element on every frame and scrolls it into view once found; returns a cancel. */
export function scrollIntoViewWhenDrawn(find: () => Element | null, options: ScrollIntoViewOptions): () => void {
  const started = performance.now();
  let frame = 0;
  const look = () => {
    const el = find();
    if (el) el.scrollIntoView(options);
    else if (performance.now() - started < DRAWN_WAIT_MS) frame = requestAnimationFrame(look);
  };
  frame = requestAnimationFrame(look);
  return () => cancelAnimationFrame(frame);
}
