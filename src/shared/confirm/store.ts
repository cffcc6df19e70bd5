import { create } from 'zustand';

export interface ConfirmRequest {
  title: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  isDangerous?: boolean;
}

interface OpenRequest extends Required<ConfirmRequest> {
  resolve: (ok: boolean) => void;
}

interface ConfirmState {
  request: OpenRequest | null;
  show: (request: ConfirmRequest) => Promise<boolean>;
  answer: (ok: boolean) => void;
}

export const useConfirmStore = create<ConfirmState>()((set, get) => ({
  request: null,
  show: (req) =>
    new Promise<boolean>((resolve) => {
      // A new request replaces one still open, which counts as cancelled.
      get().request?.resolve(false);
      set({
        request: {
          title: req.title,
          message: req.message,
          confirmLabel: req.confirmLabel ?? 'Confirm',
          cancelLabel: req.cancelLabel ?? 'Cancel',
          isDangerous: req.isDangerous ?? false,
          resolve,
        },
      });
    }),
  answer: (ok) => {
    const req = get().request;
    if (!req) return;
    set({ request: null });
    req.resolve(ok);
  },
}));

/** Asks before a destructive action; true when the user confirmed. */
export const confirmService = {
  show: (request: ConfirmRequest): Promise<boolean> => useConfirmStore.getState().show(request),
};

export const confirmAction = confirmService.show;
