// The "Status" section's update panel: what it says about the update store,
// and the manual check behind "Check for updates".
import { failureText } from '../../shared/api/errorText';
import { LAST_CHECKED_KEY } from '../../features/updates/background';
import type { UpdateFields } from '../../features/updates/store';
import {
  checkForUpdatesDetailed,
  downloadAndStageUpdate,
  type AvailableUpdate,
  type StageOutcome,
  type UpdateCheckResult,
} from '../../features/updates/updater';
import { useUpdateStore } from '../../features/updates/store';
import { formatDateTime } from '../../shared/stores/clock';
import { readStorage, writeStorage } from '../../shared/stores/storage';
import type { ToastType } from '../../shared/toasts/store';

export const NEVER_CHECKED = 'never — checks run at launch and every 6 hours';

export function lastCheckedText(stored: string | null, hour12: boolean): string {
  return (stored && formatDateTime(stored, hour12)) || NEVER_CHECKED;
}

export const readLastChecked = () => readStorage(LAST_CHECKED_KEY);

/** The line about a download in progress or done; null when there is none. */
export function updateLine(s: Pick<UpdateFields, 'phase' | 'version' | 'percent' | 'notes'>): string | null {
  if (s.phase !== 'downloading' && s.phase !== 'ready') return null;
  const state =
    s.phase === 'ready' ? 'is downloaded and ready to install.' : `is downloading${s.percent !== null ? ` — ${s.percent}%` : '…'}`;
  return `Corvane v${s.version ?? ''} ${state}${s.notes ? ` Notes: ${s.notes}` : ''}`;
}

export const failedLine = (s: Pick<UpdateFields, 'phase' | 'error'>) =>
  s.phase === 'error' ? `Last update attempt failed: ${s.error ?? 'unknown error'}` : null;

export interface CheckDeps {
  check: () => Promise<UpdateCheckResult>;
  stage: (update: AvailableUpdate) => Promise<StageOutcome>;
  store: () => Pick<UpdateFields, 'phase' | 'version'>;
  now: () => Date;
  toast: (type: ToastType, message: string) => void;
}

const defaultDeps = (toast: CheckDeps['toast']): CheckDeps => ({
  check: checkForUpdatesDetailed,
  stage: downloadAndStageUpdate,
  store: () => useUpdateStore.getState(),
  now: () => new Date(),
  toast,
});

const downloadedText = (version: string) =>
  `Corvane ${version} downloaded. Reopen Corvane to install — you don't need to restart your PC.`;

/** "Check for updates": the detailed check, the time of it kept whatever the result, and a download when one is available. */
export async function checkForUpdatesNow(toast: CheckDeps['toast'], deps: CheckDeps = defaultDeps(toast)): Promise<void> {
  try {
    const result = await deps.check().finally(() => writeStorage(LAST_CHECKED_KEY, deps.now().toISOString()));
    switch (result.status) {
      case 'unsupported':
        return deps.toast('info', 'Update checks only run in the installed Corvane app.');
      case 'failed':
        return deps.toast('error', `Couldn't check for updates: ${result.reason}`);
      case 'up-to-date':
        return deps.toast('success', "You're on the latest Corvane.");
    }
    const { version } = result.update;
    const current = deps.store();
    // The background check may have this version already: it is not fetched twice.
    if (current.version === version && current.phase === 'ready') return deps.toast('success', downloadedText(version));
    deps.toast('info', `Corvane ${version} is available — downloading…`);
    if (current.version === version && current.phase === 'downloading') return;
    const staged = await deps.stage(result.update);
    if (staged.ok) deps.toast('success', downloadedText(version));
    else deps.toast('error', `Update download failed: ${staged.reason}`);
  } catch (error) {
    deps.toast('error', `Update check failed: ${failureText(error) || 'unknown'}`);
  }
}
