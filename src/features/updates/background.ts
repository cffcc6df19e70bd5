// The background update check the root layout runs at start and every six
// hours, and the install-and-relaunch it does when asked.
import { failureTextOrUnknown } from '../../shared/api/errorText';
import { writeStorage } from '../../shared/stores/storage';
import { addToast } from '../../shared/toasts/store';
import { useUpdateStore } from './store';
import {
  checkForUpdatesDetailed,
  downloadAndStageUpdate,
  installUpdate,
  relaunchApp,
  RESTART_FOR_UPDATE_EVENT,
  type UpdateCheckResult,
} from './updater';

export const UPDATE_CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;
export const LAST_CHECKED_KEY = 'updater.lastChecked';

export interface PassDeps {
  check: () => Promise<UpdateCheckResult>;
  now: () => Date;
}

const defaultDeps: PassDeps = { check: checkForUpdatesDetailed, now: () => new Date() };

/**
 * One background pass at a time. A version gets its "downloading" toast once
 * per page life, and its failure toast only in the pass that first saw it.
 */
export function makeBackgroundPass(deps: PassDeps = defaultDeps): () => Promise<void> {
  const seen = new Set<string>();
  let running = false;
  return async () => {
    const { phase } = useUpdateStore.getState();
    if (running || phase === 'downloading' || phase === 'ready') return;
    running = true;
    try {
      const result = await deps.check();
      writeStorage(LAST_CHECKED_KEY, deps.now().toISOString());
      if (result.status !== 'available') return;
      const { version } = result.update;
      const isNew = !seen.has(version);
      if (isNew) {
        seen.add(version);
        addToast('info', `Corvane ${version} is downloading in the background.`, 4000);
      }
      const staged = await downloadAndStageUpdate(result.update);
      if (staged.ok) addToast('success', `Corvane ${version} is ready — reopen Corvane to install it.`, 6000);
      else if (isNew) addToast('error', `Update download failed: ${staged.reason}`);
    } finally {
      running = false;
    }
  };
}

/** Installs the staged update and relaunches; a request while one runs is ignored. */
export async function installAndRelaunch(): Promise<void> {
  const store = useUpdateStore.getState();
  if (store.installing) return;
  store.setInstalling(true);
  addToast('info', 'Installing the update — Corvane will close and reopen.', 6000);
  try {
    const { update } = useUpdateStore.getState();
    if (update) await installUpdate(update);
    await relaunchApp();
    useUpdateStore.getState().setInstalling(false);
  } catch (error) {
    const message = failureTextOrUnknown(error);
    const after = useUpdateStore.getState();
    after.setInstalling(false);
    after.setError(message);
    addToast('error', `Couldn't install the update: ${message}. Close and reopen Corvane to retry.`);
  }
}

let pagePass: (() => Promise<void>) | null = null;

/** The check now and every six hours, and the restart listener; gives the function that stops both. */
export function startUpdateServices(): () => void {
  pagePass ??= makeBackgroundPass();
  const pass = pagePass;
  void pass();
  const timer = setInterval(() => void pass(), UPDATE_CHECK_INTERVAL_MS);
  const onRestart = () => void installAndRelaunch();
  window.addEventListener(RESTART_FOR_UPDATE_EVENT, onRestart);
  return () => {
    clearInterval(timer);
    window.removeEventListener(RESTART_FOR_UPDATE_EVENT, onRestart);
  };
}

export const NOTHING_TO_RETRY = 'Nothing to retry — run "Check for updates" in Settings → Status.';

/** The banner's "Try again": downloads the stored update once more. */
export async function retryUpdateDownload(): Promise<void> {
  const { update, version } = useUpdateStore.getState();
  if (!update) {
    addToast('error', NOTHING_TO_RETRY);
    return;
  }
  const name = version ? `Corvane v${version}` : 'A new Corvane';
  addToast('info', `Retrying the download for ${name}…`);
  const staged = await downloadAndStageUpdate(update);
  if (staged.ok) addToast('success', `${name} downloaded. Reopen Corvane to install it — you don't need to restart your PC.`);
  else addToast('error', `Download failed: ${staged.reason}`);
}
