// The pipeline's stages and the outcome funnel over the jobs list.
import type { ApplicationRecord } from './jobs';
import type { Outcome } from './outcomes';

export type StageId = 'applied' | 'responded' | 'interviewed' | 'offer' | 'landed' | 'rejected';

export interface Stage {
  id: StageId;
  label: string;
  /** The outcome a card gets when dropped here; null for none. */
  outcome: Outcome | null;
  /** Palette property of the column's accent. */
  accent: string;
  emptyText: string;
}

export const STAGES: readonly Stage[] = [
  { id: 'applied', label: 'Applied', outcome: null, accent: '--text-tertiary', emptyText: 'Nothing waiting to hear back.' },
  { id: 'responded', label: 'Responded', outcome: 'responded', accent: '--sky', emptyText: 'No replies yet — early days.' },
  { id: 'interviewed', label: 'Interviewing', outcome: 'interviewed', accent: '--amber', emptyText: 'No interviews booked yet.' },
  { id: 'offer', label: 'Offer', outcome: 'offer', accent: '--sage', emptyText: 'No offers in hand yet.' },
  { id: 'landed', label: 'Landed', outcome: 'landed', accent: '--sage', emptyText: 'The finish line.' },
  { id: 'rejected', label: 'Not moving forward', outcome: 'rejected', accent: '--clay', emptyText: 'Nothing here — and that’s fine.' },
];

export const isOnBoard = (r: Pick<ApplicationRecord, 'status'>): boolean => r.status === 'completed';

/** The column of a completed application: its outcome, else "applied". */
export function stageOf(r: Pick<ApplicationRecord, 'outcome'>): StageId {
  return r.outcome ?? 'applied';
}

export type FunnelStepId = 'applied' | 'responded' | 'interviewed' | 'offer' | 'landed';

export const FUNNEL_STEP_DEFS: readonly { id: FunnelStepId; label: string; accent: string }[] = [
  { id: 'applied', label: 'Applied', accent: '--text-secondary' },
  { id: 'responded', label: 'Responded', accent: '--sky' },
  { id: 'interviewed', label: 'Interviewing', accent: '--amber' },
  { id: 'offer', label: 'Offer', accent: '--sage' },
  { id: 'landed', label: 'Landed', accent: '--sage' },
];

export interface FunnelStep {
  id: FunnelStepId;
  label: string;
  accent: string;
  count: number;
  /** This step's count over the previous step's; null for the first step and after a step of 0. */
  conversion: number | null;
}

/** The deepest funnel step an outcome reached, as an index of FUNNEL_STEP_DEFS; a rejection stays at "applied". */
const DEPTH: Readonly<Record<Outcome, number>> = { responded: 1, interviewed: 2, offer: 3, landed: 4, rejected: 0 };

/** The five funnel steps over the completed applications of a list: one pass, tallying each application at its deepest step. */
export function funnelSteps(records: readonly Pick<ApplicationRecord, 'status' | 'outcome'>[]): FunnelStep[] {
  const atDepth = FUNNEL_STEP_DEFS.map(() => 0);
  for (let i = 0; i < records.length; i++) {
    const r = records[i];
    if (isOnBoard(r)) atDepth[r.outcome ? DEPTH[r.outcome] : 0]++;
  }
  // A step counts every application that reached it or went further.
  const counts = atDepth.map((_, i) => atDepth.slice(i).reduce((sum, n) => sum + n, 0));
  return FUNNEL_STEP_DEFS.map((step, i) => ({
    ...step,
    count: counts[i],
    conversion: i > 0 && counts[i - 1] > 0 ? counts[i] / counts[i - 1] : null,
  }));
}

/** A conversion in whole per cent. */
export const wholePercent = (ratio: number): number => Math.round(ratio * 100);
