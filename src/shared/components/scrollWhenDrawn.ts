// Brings an element into view once it is drawn: right after a navigation, what
// a page scrolls to may still be loading, and so may what stands above it. It
// scrolls once the element is there and no read of the page is still loading
// (so the element does not move on), or at the wait's end if it is there.

/** Past this the element is taken to be missing, and nothing scrolls; a page still loading scrolls then. */
export const DRAWN_WAIT_MS = 5000;

/** Looks for the element on every frame and scrolls it into view once found; returns a cancel. */
export function scrollIntoViewWhenDrawn(find: () => Element | null, options: ScrollIntoViewOptions): () => void {
  const started = performance.now();
  let frame = 0;
  const look = () => {
    const el = find();
    const waited = performance.now() - started >= DRAWN_WAIT_MS;
    const loading = document.querySelector('[data-read-state="loading"]') !== null;
    if (el && (!loading || waited)) el.scrollIntoView(options);
    else if (!waited) frame = requestAnimationFrame(look);
  };
  frame = requestAnimationFrame(look);
  return () => cancelAnimationFrame(frame);
}
