// When the interface starts. The window paints the page's splash only once
// nothing runs on the page's thread; started from the entry module itself,
// the interface's code would be read and run before that first frame. So it
// starts after the page has loaded and the frame after the load has been
// drawn. A page that is not drawn (a window that stays in the tray) starts as
// soon as it has loaded, and a frame that does not come holds it back for
// FRAME_WAIT_MS at the most.

export const FRAME_WAIT_MS = 1000;

export type BootWindow = Pick<Window, 'addEventListener' | 'requestAnimationFrame' | 'setTimeout'> & {
  document: Pick<Document, 'readyState' | 'visibilityState'>;
};

export function startAfterFirstPaint(start: () => void, win: BootWindow = window): void {
  let started = false;
  const once = () => {
    if (started) return;
    started = true;
    start();
  };
  const afterLoad = () => {
    if (win.document.visibilityState === 'hidden') {
      once();
      return;
    }
    // A frame's callbacks run before it is drawn; a task queued from one runs after.
    win.requestAnimationFrame(() => win.setTimeout(once, 0));
    win.setTimeout(once, FRAME_WAIT_MS);
  };
  if (win.document.readyState === 'complete') afterLoad();
  else win.addEventListener('load', afterLoad, { once: true });
}
