// The frame's notice while the first-run walkthrough is in progress.
import { readStorage } from '../stores/storage';

export const SETUP_STEP_KEY = 'corvane.setup.step';
export const SETUP_COMPLETED_KEY = 'corvane.setup.completed.v1';
export const SETUP_DISMISSED_KEY = 'corvane.setup.dismissed.v1';

/** True while the stored step is a whole number from 1 to 4 and setup was neither completed nor dismissed. */
export function setupInProgress(read: (key: string) => string | null = readStorage): boolean {
  const step = read(SETUP_STEP_KEY);
  if (step === null || !/^\s*[1-4]\s*$/.test(step)) return false;
  return read(SETUP_COMPLETED_KEY) === null && read(SETUP_DISMISSED_KEY) === null;
}
