// Keeps the keyboard's place through a redraw: a row that moves is drawn again
// elsewhere, a view replaces the control that opened it, a control goes disabled
// while its save runs. Each takes the focus with it, and the browser drops it on
// the page. While kept, the focus goes back to where the user's next step is.

/** How long after the last `keep` the focus is watched, unless the user moves on first. */
export const KEEP_FOCUS_MS = 5000;

export interface KeepFocusOptions {
  /** Besides the page itself, an element that only holds the focus until the target is drawn. */
  placeholder?: () => Element | null;
  forMs?: number;
}

/**
 * Looks on every frame: whenever the focus is on the page (or the placeholder), it goes
 * to `find()`. Ends on the returned stop, after `forMs`, or once the user presses a
 * pointer or puts the focus on anything else.
 */
export function keepFocusOn(find: () => HTMLElement | null, options: KeepFocusOptions = {}): () => void {
  const until = performance.now() + (options.forMs ?? KEEP_FOCUS_MS);
  let frame = 0;
  let stopped = false;
  const lost = () => {
    const active = document.activeElement;
    return !active || active === document.body || active === options.placeholder?.();
  };
  const look = () => {
    if (lost()) {
      const target = find();
      if (target && target.isConnected && !target.matches(':disabled')) target.focus();
    }
    if (performance.now() < until) frame = requestAnimationFrame(look);
    else stop();
  };
  const onFocus = (e: FocusEvent) => {
    if (e.target !== find() && e.target !== options.placeholder?.()) stop();
  };
  function stop() {
    if (stopped) return;
    stopped = true;
    cancelAnimationFrame(frame);
    document.removeEventListener('pointerdown', stop, true);
    document.removeEventListener('focusin', onFocus, true);
  }
  document.addEventListener('pointerdown', stop, true);
  document.addEventListener('focusin', onFocus, true);
  look();
  return stop;
}
