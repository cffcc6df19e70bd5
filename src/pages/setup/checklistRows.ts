// The quick-start checklist: each step's state, the first-run row, the headline
// and the board a first run starts on.
import { deriveCard, type BoardRecord, type LimitsRecord, type Readiness } from '../../shared/domain/boards';
import { CHECKLIST_STEPS, type ChecklistStepId } from '../../shared/domain/checklist';
import type { CompletenessReport } from '../../shared/domain/profile';

export type StepState = 'done' | 'active' | 'pending';

export interface StepRow {
  id: ChecklistStepId;
  title: string;
  description: string;
  state: StepState;
  /** The right side: "Done", "Start now", "Not started", or the first-run row's own words. */
  side: string;
  /** The first-run row offers to start a board. */
  canStart: boolean;
}

const FIRST_THREE: ChecklistStepId[] = ['profile', 'platforms', 'questions'];

export interface ChecklistFacts {
  done: Record<ChecklistStepId, boolean>;
  reportReady: boolean;
  anyActive: boolean;
  startable: BoardRecord | null;
}

export function checklistRows({ done, reportReady, anyActive, startable }: ChecklistFacts): StepRow[] {
  const active = CHECKLIST_STEPS.find((s) => !done[s.id])?.id ?? null;
  const firstThree = FIRST_THREE.every((id) => done[id]);
  return CHECKLIST_STEPS.map((s) => {
    const state: StepState = done[s.id] ? 'done' : s.id === active ? 'active' : 'pending';
    let side = state === 'done' ? 'Done' : state === 'active' ? 'Start now' : 'Not started';
    let canStart = false;
    if (s.id === 'first-run') {
      if (anyActive) side = 'Running now';
      else if (done[s.id]) side = 'Done';
      else if (firstThree && reportReady && startable) {
        side = 'Start now';
        canStart = true;
      } else side = !firstThree || !reportReady ? 'Finish the steps above first' : 'No platform ready right now';
    }
    return { id: s.id, title: s.title, description: s.description, state, side, canStart };
  });
}

/**
 * The board a first run starts on: the first, in board order, whose card would
 * read "Ready" (the profile counting as blocked unless the report is ready, job
 * titles not considered, an expired session counting as signed out) and that has
 * not reached its daily cap by the dashboard's rule.
 */
export function startableBoard(
  boards: readonly BoardRecord[],
  report: CompletenessReport | null | undefined,
  sessionExpired: ReadonlySet<string>,
  limits: (slug: string) => LimitsRecord | null | undefined,
): BoardRecord | null {
  const readiness: Readiness = {
    profileBlocked: report?.ready !== true,
    blockingLabels: [],
    blockingSections: [],
    jobTitlesMissing: new Set(),
    sessionExpired,
  };
  return (
    boards.find((b) => {
      const card = deriveCard(b, { readiness, limits: limits(b.slug) });
      return card.state === 'ready' && !card.capReached;
    }) ?? null
  );
}

export function headline(
  done: Record<ChecklistStepId, boolean>,
  report: CompletenessReport | null | undefined,
): { count: number; title: string; text: string; set: boolean; missingProfile: string | null } {
  const count = Object.values(done).filter(Boolean).length;
  const ready = report?.ready === true;
  const set = count === 4 && ready;
  const firstThree = FIRST_THREE.every((id) => done[id]);
  const labels = (report?.blockingLabels ?? []).join(', ');
  const missingProfile = firstThree && !ready ? labels : null;
  let text: string;
  if (set) text = 'Your first run is under way. Watch it on the Dashboard whenever you like.';
  else if (missingProfile !== null) text = `Almost there — your profile still needs: ${labels}.`;
  else if (count === 3) text = 'One more thing and the bot can start working.';
  else text = 'Finish these and the bot can start working on its own.';
  return { count, title: set ? "You're set." : `${count} of 4 done.`, text, set, missingProfile };
}
