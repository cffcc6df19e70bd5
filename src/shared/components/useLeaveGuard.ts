// Asks before leaving a page with unsaved changes: inside the application through
// the confirmation dialog, and through the web view's own prompt when the page reloads.
// Closing the window asks nothing: the window never cancels a close, the application quits at once.
// Every form with unsaved edits registers itself; one host in the shell holds the
// router's only blocker and asks with the question of the first form registered.
// While a form's save runs, it asks whether to leave the running save instead.
import { useEffect, useId, useRef } from 'react';
import { useBlocker } from 'react-router-dom';
import { create } from 'zustand';
import { confirmService, type ConfirmRequest } from '../confirm/store';

export const UNSAVED_QUESTION: ConfirmRequest = {
  title: 'Unsaved changes',
  message: 'You have unsaved changes on this page. Save them first, or leave without saving?',
  confirmLabel: 'Leave',
  cancelLabel: 'Stay',
  isDangerous: true,
};

/** Asked while a save runs: leaving is safe if it succeeds, and its outcome is shown wherever the user goes. */
export const SAVING_QUESTION: ConfirmRequest = {
  title: 'Still saving',
  message: "A save is still running. Leave and you'll still be told how it went, but if it fails, these changes are lost.",
  confirmLabel: 'Leave',
  cancelLabel: 'Stay',
  isDangerous: true,
};

interface GuardState {
  /** The question of each form that holds unsaved edits, by the form's id. */
  guards: ReadonlyMap<string, ConfirmRequest>;
}

const useGuards = create<GuardState>()(() => ({ guards: new Map() }));

function setGuard(id: string, question: ConfirmRequest | null) {
  const next = new Map(useGuards.getState().guards);
  if (question) next.set(id, question);
  else next.delete(id);
  useGuards.setState({ guards: next });
}

/**
 * Marks this form as holding unsaved edits while `dirty` is true; while `saving`
 * as well, leaving asks about the running save instead.
 */
export function useLeaveGuard(dirty: boolean, question: ConfirmRequest = UNSAVED_QUESTION, saving = false): void {
  const id = useId();
  const asked = !dirty ? null : saving ? SAVING_QUESTION : question;
  useEffect(() => {
    if (!asked) return;
    setGuard(id, asked);
    return () => setGuard(id, null);
  }, [asked, id]);
}

const firstQuestion = (): ConfirmRequest | undefined => useGuards.getState().guards.values().next().value;

/** The navigation state of a move that keeps the page and what it holds on screen (a tab of kept panels). */
export const STAYS_ON_PAGE = { staysOnPage: true } as const;

const staysOnPage = (state: unknown) => (state as Partial<typeof STAYS_ON_PAGE> | null)?.staysOnPage === true;

/** Mounted once, in the shell: asks before a navigation to another path leaves unsaved edits behind. */
export function useLeaveGuardHost(): void {
  const dirty = useGuards((s) => s.guards.size > 0);
  const blocker = useBlocker(
    ({ currentLocation, nextLocation }) =>
      firstQuestion() !== undefined &&
      currentLocation.pathname !== nextLocation.pathname &&
      !staysOnPage(nextLocation.state),
  );
  const latest = useRef(blocker);
  latest.current = blocker;

  useEffect(() => {
    if (blocker.state !== 'blocked') return;
    const question = firstQuestion();
    void (question ? confirmService.show(question) : Promise.resolve(true)).then((leave) => {
      const b = latest.current;
      if (b.state !== 'blocked') return;
      if (leave) b.proceed();
      else b.reset();
    });
  }, [blocker.state]);

  useEffect(() => {
    if (!dirty) return;
    const ask = (e: BeforeUnloadEvent) => {
      e.preventDefault();
      // Older engines show the prompt only when a value is set.
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [dirty]);
}
