// The update store: one per page, "idle" at every start.
import { create } from 'zustand';
import type { DownloadEvent } from '../../shared/desktop/updater';

/** What the update service hands back for a newer version. */
export interface UpdateHandle {
  version?: string;
  currentVersion?: string;
  date?: string | null;
  body?: string | null;
  available?: boolean;
  rawJson?: Record<string, unknown> | null;
  download?: (onEvent?: (event: DownloadEvent) => void) => Promise<void>;
  install?: () => Promise<void>;
}

export interface AvailableUpdate {
  version: string;
  /** Empty when the answer named none. */
  currentVersion: string;
  date?: string;
  body?: string;
  handle: UpdateHandle;
}

export type UpdatePhase = 'idle' | 'available' | 'downloading' | 'ready' | 'error';

export interface UpdateFields {
  phase: UpdatePhase;
  version: string | null;
  notes: string | null;
  update: AvailableUpdate | null;
  downloadedBytes: number;
  totalBytes: number | null;
  percent: number | null;
  error: string | null;
  installing: boolean;
  dismissed: boolean;
}

interface UpdateState extends UpdateFields {
  setAvailable: (update: AvailableUpdate) => void;
  startDownload: () => void;
  setProgress: (downloaded: number, total: number | null, percent: number | null) => void;
  setReady: () => void;
  setError: (error: string) => void;
  setInstalling: (installing: boolean) => void;
  dismiss: () => void;
  reset: () => void;
}

export const INITIAL_UPDATE: UpdateFields = {
  phase: 'idle',
  version: null,
  notes: null,
  update: null,
  downloadedBytes: 0,
  totalBytes: null,
  percent: null,
  error: null,
  installing: false,
  dismissed: false,
};

const noProgress = { downloadedBytes: 0, totalBytes: null, percent: null };

export const useUpdateStore = create<UpdateState>()((set) => ({
  ...INITIAL_UPDATE,
  setAvailable: (update) =>
    set({
      phase: 'available',
      version: update.version,
      notes: update.body ?? null,
      update,
      dismissed: false,
      error: null,
      ...noProgress,
    }),
  startDownload: () => set({ phase: 'downloading', error: null, ...noProgress }),
  setProgress: (downloadedBytes, totalBytes, percent) => set({ downloadedBytes, totalBytes, percent }),
  setReady: () => set({ phase: 'ready', percent: 100, error: null }),
  setError: (error) => set({ phase: 'error', error, installing: false }),
  setInstalling: (installing) => set({ installing }),
  dismiss: () => set({ dismissed: true }),
  reset: () => set(INITIAL_UPDATE),
}));
