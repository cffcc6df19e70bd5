// What the update banner says in each state.
import type { UpdateFields } from './store';

const KIB = 1024;
const MIB = 1024 * KIB;
const GIB = 1024 * MIB;

/** "0 MB", "512 KB", "350 MB", "1.4 GB". */
export function formatSize(bytes: number): string {
  if (!(bytes > 0)) return '0 MB';
  if (bytes < MIB) return `${Math.round(bytes / KIB)} KB`;
  if (bytes < GIB) return `${Math.round(bytes / MIB)} MB`;
  return `${(bytes / GIB).toFixed(1)} GB`;
}

/** "50% (350 MB of 700 MB)", "12 MB", "starting…". */
export function progressText(downloaded: number, total: number | null, percent: number | null): string {
  const head = percent !== null ? `${percent}%` : downloaded > 0 ? formatSize(downloaded) : 'starting…';
  return total !== null && total > 0 ? `${head} (${formatSize(downloaded)} of ${formatSize(total)})` : head;
}

export type BannerState = 'downloading' | 'ready' | 'error';

export interface BannerView {
  state: BannerState;
  name: string;
  kicker: string;
  text: string;
  /** While downloading: the progress after the text. */
  progress: string | null;
  /** While downloading: how much of the bar is filled, 0 to 100. */
  bar: number | null;
}

/** The banner for the store's state, or null while there is nothing to show. */
export function bannerView(s: UpdateFields): BannerView | null {
  if (s.phase === 'idle' || s.dismissed) return null;
  const name = s.version ? `Corvane v${s.version}` : 'A new Corvane';
  if (s.phase === 'ready') {
    return {
      state: 'ready',
      name,
      kicker: 'Update ready',
      text: `${name} is downloaded and ready. Corvane will close, install it, and reopen.`,
      progress: null,
      bar: null,
    };
  }
  if (s.phase === 'error') {
    return {
      state: 'error',
      name,
      kicker: 'Update failed',
      text: `${name} couldn't be downloaded. ${s.error || 'unknown error'}`,
      progress: null,
      bar: null,
    };
  }
  return {
    state: 'downloading',
    name,
    kicker: 'Downloading update',
    text: `${name} is downloading in the background — you can keep working.`,
    progress: progressText(s.downloadedBytes, s.totalBytes, s.percent),
    bar: s.percent ?? 10,
  };
}
