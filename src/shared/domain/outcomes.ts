// What happened after an application was sent.

export const OUTCOMES = ['responded', 'interviewed', 'offer', 'landed', 'rejected'] as const;
export type Outcome = (typeof OUTCOMES)[number];

export const OUTCOME_LABELS: Readonly<Record<Outcome, string>> = {
  responded: 'Responded',
  interviewed: 'Interviewed',
  offer: 'Offer',
  landed: 'Landed',
  rejected: 'Rejected',
};

/** The palette family of each outcome's pill: `--<family>` for text and border, `--<family>-wash` for the fill. */
export const OUTCOME_FAMILY: Readonly<Record<Outcome, 'sky' | 'amber' | 'sage' | 'clay'>> = {
  responded: 'sky',
  interviewed: 'amber',
  offer: 'sage',
  landed: 'sage',
  rejected: 'clay',
};

const OUTCOME_SET: ReadonlySet<string> = new Set(OUTCOMES);

/** An outcome value, or null for none (and for anything the interface does not know). */
export function parseOutcome(value: unknown): Outcome | null {
  return typeof value === 'string' && OUTCOME_SET.has(value) ? (value as Outcome) : null;
}
