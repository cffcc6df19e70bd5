import { describe, expect, it } from 'vitest';
import type { Outcome } from './outcomes';
import { funnelSteps, stageOf, wholePercent } from './pipeline';

const completed = (outcome: Outcome | null) => ({ status: 'completed', outcome });

describe('funnel steps', () => {
  it('counts each stage reached, with conversions from the step before', () => {
    const records = [
      ...Array(4).fill(completed('responded')),
      ...Array(2).fill(completed('interviewed')),
      completed('landed'),
      ...Array(3).fill(completed(null)),
    ];
    const steps = funnelSteps(records);
    expect(steps.map((s) => s.count)).toEqual([10, 7, 3, 1, 1]);
    expect(steps.map((s) => (s.conversion === null ? null : wholePercent(s.conversion)))).toEqual([null, 70, 43, 33, 100]);
  });

  it.each([
    ['a rejected application counts in Applied only', [completed('rejected')], [1, 0, 0, 0, 0]],
    ['applications not completed count nowhere', [{ status: 'failed', outcome: 'landed' as Outcome }, { status: 'in_progress', outcome: null }], [0, 0, 0, 0, 0]],
    ['an offer reaches every step before Landed', [completed('offer')], [1, 1, 1, 1, 0]],
  ])('%s', (_label, records, counts) => {
    expect(funnelSteps(records).map((s) => s.count)).toEqual(counts);
  });

  it('gives no conversion after a step of 0', () => {
    expect(funnelSteps([completed(null)]).map((s) => s.conversion)).toEqual([null, 0, null, null, null]);
    expect(funnelSteps([]).every((s) => s.conversion === null)).toBe(true);
  });
});

describe('stages', () => {
  it.each([
    [null, 'applied'],
    ['rejected', 'rejected'],
    ['interviewed', 'interviewed'],
  ] as const)('a completed application with outcome %s sits in %s', (outcome, stage) => {
    expect(stageOf({ outcome })).toBe(stage);
  });
});
