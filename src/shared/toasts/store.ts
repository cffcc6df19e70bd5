import { create } from 'zustand';

export type ToastType = 'success' | 'error' | 'warning' | 'info';

export interface Toast {
  id: string;
  type: ToastType;
  message: string;
  duration: number;
  /** Counts the times the same toast was raised again; each restarts its time. */
  repeats: number;
}

export const MAX_TOASTS = 5;
export const ERROR_TOAST_MS = 10_000;
export const TOAST_MS = 4_000;

interface ToastState {
  toasts: Toast[];
  addToast: (type: ToastType, message: string, duration?: number) => string;
  removeToast: (id: string) => void;
}

const timers = new Map<string, ReturnType<typeof setTimeout>>();

function newId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
    return crypto.randomUUID();
  }
  return `t-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  addToast: (type, message, duration = 3000) => {
    const held = get().toasts.find((t) => t.type === type && t.message === message);
    if (held) {
      // The same news again: one toast, shown for its full time from now.
      set((s) => ({ toasts: s.toasts.map((t) => (t.id === held.id ? { ...t, repeats: t.repeats + 1 } : t)) }));
      startTimer(held.id, type);
      return held.id;
    }
    const toast: Toast = { id: newId(), type, message, duration, repeats: 0 };
    let toasts = [...get().toasts, toast];
    while (toasts.length > MAX_TOASTS) {
      const [oldest, ...rest] = toasts;
      clearTimer(oldest.id);
      toasts = rest;
    }
    set({ toasts });
    startTimer(toast.id, type);
    return toast.id;
  },
  removeToast: (id) => {
    clearTimer(id);
    set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) }));
  },
}));

// Closing time depends on the type alone.
function startTimer(id: string, type: ToastType) {
  clearTimer(id);
  timers.set(
    id,
    setTimeout(() => useToastStore.getState().removeToast(id), type === 'error' ? ERROR_TOAST_MS : TOAST_MS),
  );
}

function clearTimer(id: string) {
  const t = timers.get(id);
  if (t !== undefined) clearTimeout(t);
  timers.delete(id);
}

export const addToast = (type: ToastType, message: string, duration?: number): string =>
  useToastStore.getState().addToast(type, message, duration);

export const removeToast = (id: string): void => useToastStore.getState().removeToast(id);

export function clearToastsForTests(): void {
  for (const id of [...timers.keys()]) clearTimer(id);
  useToastStore.setState({ toasts: [] });
}
