// Checking for, downloading and installing signed updates, and relaunching
// into them. The shell's update service does the network work and verifies
// the signature; this module maps its answers and keeps the update store.
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { invoke, isDesktop } from '../../shared/desktop/core';
import { summariseReason } from '../../shared/desktop/failure';
import { check } from '../../shared/desktop/updater';
import { useUpdateStore, type AvailableUpdate, type UpdateHandle } from './store';
import { textOrNull } from '../../shared/domain/json';

/** The window event that asks the root layout to install and relaunch. */
export type { AvailableUpdate, UpdateHandle } from './store';

export const RESTART_FOR_UPDATE_EVENT = 'corvane:restart-for-update';

export type UpdateCheckResult =
  | { status: 'up-to-date' }
  | { status: 'available'; update: AvailableUpdate }
  | { status: 'failed'; reason: string; error: unknown }
  | { status: 'unsupported' };

export const MISSING_VERSION_REASON = 'the update manifest was missing a version number';

/** Maps the update service's answer (null when up to date) to a check result. */
export function toCheckResult(answer: UpdateHandle | null | undefined): UpdateCheckResult {
  if (!answer || answer.available === false) return { status: 'up-to-date' };
  const manifest = answer.rawJson && typeof answer.rawJson === 'object' ? answer.rawJson : {};
  const version = textOrNull(answer.version) ?? textOrNull(manifest.version);
  if (!version) return { status: 'failed', reason: MISSING_VERSION_REASON, error: new Error(MISSING_VERSION_REASON) };
  const update: AvailableUpdate = { version, currentVersion: textOrNull(answer.currentVersion) ?? '', handle: answer };
  const date = textOrNull(answer.date) ?? textOrNull(manifest.pub_date) ?? textOrNull(manifest.date) ?? undefined;
  const body = textOrNull(answer.body) ?? textOrNull(manifest.notes) ?? textOrNull(manifest.body) ?? undefined;
  if (date !== undefined) update.date = date;
  if (body !== undefined) update.body = body;
  return { status: 'available', update };
}

/** Asks the update service whether a newer version is announced. */
export async function checkForUpdatesDetailed(): Promise<UpdateCheckResult> {
  try {
    return toCheckResult(await check());
  } catch (error) {
    if (!isDesktop()) return { status: 'unsupported' };
    return { status: 'failed', reason: summariseReason(error), error };
  }
}

export interface DownloadProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
}

/** Rounded share of the total, at most 100; null without a total or with a total of 0. */
export function progressPercent(downloaded: number, total: number | null): number | null {
  if (total === null || total <= 0) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}

/** Downloads and verifies the update, reporting progress after every event. */
export async function downloadUpdate(update: AvailableUpdate, onProgress?: (p: DownloadProgress) => void): Promise<void> {
  const { handle } = update;
  if (typeof handle?.download !== 'function') throw new Error('Update object missing download() — wrong runtime?');
  let downloaded = 0;
  let total: number | null = null;
  await handle.download((event) => {
    if (event.event === 'Started') {
      const length = event.data?.contentLength;
      total = typeof length === 'number' && Number.isFinite(length) ? length : null;
      downloaded = 0;
    } else if (event.event === 'Progress') {
      downloaded += event.data?.chunkLength ?? 0;
    } else if (event.event === 'Finished' && total !== null) {
      downloaded = total;
    }
    onProgress?.({ downloaded, total, percent: progressPercent(downloaded, total) });
  });
}

/** Installs a downloaded update. */
export async function installUpdate(update: AvailableUpdate): Promise<void> {
  const { handle } = update;
  if (typeof handle?.install !== 'function') throw new Error('Update object missing install() — wrong runtime?');
  await handle.install();
}

/** Asks the root layout to install the staged update and relaunch. */
export function requestRestartForUpdate(): void {
  window.dispatchEvent(new Event(RESTART_FOR_UPDATE_EVENT));
}

/** Restarts the application through the shell; without the shell, reloads the page. */
export async function relaunchApp(): Promise<void> {
  try {
    await invoke('restart_app');
  } catch {
    window.location.reload();
  }
}

export type StageOutcome = { ok: true } | { ok: false; reason: string };

/** Puts the store through available, downloading and ready (or error). */
export async function downloadAndStageUpdate(update: AvailableUpdate): Promise<StageOutcome> {
  const store = useUpdateStore.getState();
  store.setAvailable(update);
  store.startDownload();
  try {
    await downloadUpdate(update, ({ downloaded, total, percent }) =>
      useUpdateStore.getState().setProgress(downloaded, total, percent),
    );
  } catch (error) {
    const reason = failureTextOrUnknown(error);
    useUpdateStore.getState().setError(reason);
    return { ok: false, reason };
  }
  useUpdateStore.getState().setReady();
  return { ok: true };
}
