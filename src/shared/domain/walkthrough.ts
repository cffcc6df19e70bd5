// The first-run walkthrough's stored state, shared by the walkthrough, the root
// layout's automatic opening, the Background page's notice and the settings
// page's "run it again": not started → in progress (a step stored) → completed
// or dismissed; reset returns it to not started.
import { readSession, readStorage, removeStorage, writeSession, writeStorage } from '../stores/storage';
import { asObject } from './json';

export const WALKTHROUGH_KEYS = {
  completed: 'corvane.setup.completed.v1',
  dismissed: 'corvane.setup.dismissed.v1',
  step: 'corvane.setup.step',
  /** Session storage: opened automatically in this run of the application. */
  autoOpened: 'corvane.setup.autoOpened',
} as const;

export const WALKTHROUGH_PATH = '/setup';
export const WALKTHROUGH_STEPS = 4;
export type WalkthroughStep = 1 | 2 | 3 | 4;

/** Where the state is kept; local storage unless a test passes its own. */
export interface WalkthroughStore {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
}

const local: WalkthroughStore = { read: readStorage, write: writeStorage, remove: removeStorage };

export const isWalkthroughStep = (n: unknown): n is WalkthroughStep =>
  typeof n === 'number' && Number.isInteger(n) && n >= 1 && n <= WALKTHROUGH_STEPS;

export const walkthroughCompleted = (s = local) => s.read(WALKTHROUGH_KEYS.completed) !== null;
export const walkthroughDismissed = (s = local) => s.read(WALKTHROUGH_KEYS.dismissed) === 'true';

/** The stored step: a whole number from 1 to 4 written as such, else none. */
export function readWalkthroughStep(s = local): WalkthroughStep | null {
  const raw = s.read(WALKTHROUGH_KEYS.step);
  if (raw === null || !/^[1-4]$/.test(raw.trim())) return null;
  return Number(raw.trim()) as WalkthroughStep;
}

/** Stores a step; anything but a whole number from 1 to 4 is ignored. */
export function writeWalkthroughStep(step: unknown, s = local): void {
  if (isWalkthroughStep(step)) s.write(WALKTHROUGH_KEYS.step, String(step));
}

/** Finished: the time is stored, a dismissal is removed. */
export function markWalkthroughCompleted(s = local, now = new Date()): void {
  s.write(WALKTHROUGH_KEYS.completed, now.toISOString());
  s.remove(WALKTHROUGH_KEYS.dismissed);
}

export const dismissWalkthrough = (s = local) => s.write(WALKTHROUGH_KEYS.dismissed, 'true');
export const forgetWalkthroughStep = (s = local) => s.remove(WALKTHROUGH_KEYS.step);

/** Back to not started (before "/setup" is opened again from the settings page). */
export function resetWalkthrough(s = local): void {
  s.remove(WALKTHROUGH_KEYS.completed);
  s.remove(WALKTHROUGH_KEYS.dismissed);
  s.remove(WALKTHROUGH_KEYS.step);
}

/** Started and neither finished nor left. */
export const walkthroughInProgress = (s = local) =>
  !walkthroughCompleted(s) && !walkthroughDismissed(s) && readWalkthroughStep(s) !== null;

export interface AutoOpenFacts {
  completed: boolean;
  dismissed: boolean;
  /** Opened automatically already in this run of the application. */
  autoOpened: boolean;
  /** The raw completeness answer (undefined or anything unreadable when it failed). */
  completeness: unknown;
  /** The job statistics' total, or null when they failed. */
  statsTotal: number | null;
}

/**
 * The automatic opening: a new user (a completeness report that is not ready and
 * no application on record) who has neither finished nor left the walkthrough,
 * once per run of the application.
 */
export function shouldAutoOpen(f: AutoOpenFacts): boolean {
  if (f.completed || f.dismissed || f.autoOpened) return false;
  // Read as the completeness report is read, without loading the profile module at start.
  const answer = asObject(f.completeness);
  const report = asObject(answer?.report);
  if (answer?.success !== true || !report) return false;
  return report.ready !== true && f.statsTotal === 0;
}

/** Reads the facts from storage; the session flag from session storage. */
export function autoOpenFacts(completeness: unknown, statsTotal: number | null, s = local): AutoOpenFacts {
  return {
    completed: walkthroughCompleted(s),
    dismissed: walkthroughDismissed(s),
    autoOpened: readSession(WALKTHROUGH_KEYS.autoOpened) === '1',
    completeness,
    statsTotal,
  };
}

export const markAutoOpened = () => writeSession(WALKTHROUGH_KEYS.autoOpened, '1');
