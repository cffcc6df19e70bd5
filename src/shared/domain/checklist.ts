// The four first-run steps, each marked done from live data: the quick-start
// checklist shows them and the dashboard's set-up card counts them.
import type { BoardRecord } from './boardTable';
import { isSignedIn } from './boards';
import type { CompletenessReport } from './profile';

export type ChecklistStepId = 'profile' | 'platforms' | 'questions' | 'first-run';

export interface ChecklistStep {
  id: ChecklistStepId;
  title: string;
  description: string;
}

export const CHECKLIST_STEPS: readonly ChecklistStep[] = [
  {
    id: 'profile',
    title: 'Tell us about you.',
    description: 'Profile, resume, work history, and the role you want. Reused on every application.',
  },
  {
    id: 'platforms',
    title: 'Pick your platforms.',
    description: 'Sign into Indeed, LinkedIn, Glassdoor, or wherever else you want to apply.',
  },
  {
    id: 'questions',
    title: 'Answer the required questions.',
    description: 'Work authorization, age, and consents — applications fail without these.',
  },
  {
    id: 'first-run',
    title: 'Start your first run.',
    description: 'One click and the bot starts applying. You can pause any time.',
  },
];

const complete = (report: CompletenessReport | null, section: string) => report?.sections[section]?.status === 'complete';

/** Which steps are done; a missing report leaves the profile steps undone, and an expired session is no sign-in. */
export function checklistDone(
  report: CompletenessReport | null,
  boards: readonly BoardRecord[],
  statsTotal: number,
  sessionExpired: ReadonlySet<string>,
): Record<ChecklistStepId, boolean> {
  const anyActive = boards.some((b) => b.status === 'active');
  return {
    profile: ['personal', 'resume', 'work_history', 'profession'].every((s) => complete(report, s)),
    platforms: anyActive || boards.some((b) => isSignedIn(b, { sessionExpired })),
    questions: complete(report, 'sensitive'),
    'first-run': statsTotal > 0 || anyActive,
  };
}

export const checklistDoneCount = (done: Record<ChecklistStepId, boolean>): number =>
  Object.values(done).filter(Boolean).length;
