// Whether the command palette is open, and the shortcut that opens it.
import { useLayoutEffect } from 'react';
import { create } from 'zustand';

interface PaletteState {
  open: boolean;
  /** The palette belongs to the application shell: the shortcut works only while it is shown. */
  shellShown: boolean;
}

export const usePaletteStore = create<PaletteState>(() => ({ open: false, shellShown: false }));

export const closePalette = (): void => usePaletteStore.setState({ open: false });

/** Ctrl+K, Ctrl+P, Cmd+K or Cmd+P. */
export function isPaletteShortcut(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>): boolean {
  return (e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'k' || e.key === 'K' || e.key === 'p' || e.key === 'P');
}

/**
 * The root layout's shortcut: anywhere in the window, without the browser's own action (printing, say).
 * It listens before the first frame is drawn: a key pressed once the shell shows is never lost.
 */
export function usePaletteShortcut(): void {
  useLayoutEffect(() => {
    const onKeyDown = (e: KeyboardEvent) => {
      if (!isPaletteShortcut(e)) return;
      e.preventDefault();
      if (usePaletteStore.getState().shellShown) usePaletteStore.setState({ open: true });
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}

/** Marks the shell as shown while the calling component is mounted and `shown`; the palette closes when it is hidden. */
export function usePaletteInShell(shown: boolean): void {
  useLayoutEffect(() => {
    if (!shown) return;
    usePaletteStore.setState({ shellShown: true });
    return () => usePaletteStore.setState({ shellShown: false, open: false });
  }, [shown]);
}
