// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  dismissWalkthrough,
  forgetWalkthroughStep,
  markWalkthroughCompleted,
  readWalkthroughStep,
  resetWalkthrough,
  shouldAutoOpen,
  walkthroughCompleted,
  walkthroughDismissed,
  walkthroughInProgress,
  writeWalkthroughStep,
  type AutoOpenFacts,
  type WalkthroughStore,
} from './walkthrough';

function memory(initial: Record<string, string> = {}): WalkthroughStore & { data: Record<string, string> } {
  const data = { ...initial };
  return {
    data,
    read: (k) => data[k] ?? null,
    write: (k, v) => void (data[k] = v),
    remove: (k) => void delete data[k],
  };
}

type State = 'not started' | 'in progress' | 'completed' | 'dismissed';
const stateOf = (s: WalkthroughStore): State =>
  walkthroughCompleted(s) ? 'completed' : walkthroughDismissed(s) ? 'dismissed' : walkthroughInProgress(s) ? 'in progress' : 'not started';

describe('the walkthrough state', () => {
  it.each<[string, Record<string, string>, number | null, boolean]>([
    ['step 2', { 'corvane.setup.step': '2' }, 2, true],
    ['step 4', { 'corvane.setup.step': '4' }, 4, true],
    ['step 7 is no step', { 'corvane.setup.step': '7' }, null, false],
    ['step 0 is no step', { 'corvane.setup.step': '0' }, null, false],
    ['2.5 is no step', { 'corvane.setup.step': '2.5' }, null, false],
    ['a word is no step', { 'corvane.setup.step': 'two' }, null, false],
    ['nothing stored', {}, null, false],
    ['completed', { 'corvane.setup.step': '3', 'corvane.setup.completed.v1': '2026-05-01T10:00:00.000Z' }, 3, false],
    ['dismissed', { 'corvane.setup.step': '3', 'corvane.setup.dismissed.v1': 'true' }, 3, false],
    ['a dismissal that is not "true" does not count', { 'corvane.setup.step': '3', 'corvane.setup.dismissed.v1': 'no' }, 3, true],
  ])('%s: step %s, in progress %s', (_name, stored, step, inProgress) => {
    const s = memory(stored);
    expect(readWalkthroughStep(s)).toBe(step);
    expect(walkthroughInProgress(s)).toBe(inProgress);
  });

  it('writes only whole steps from 1 to 4', () => {
    const s = memory();
    for (const bad of [0, 5, 2.5, '3', NaN, null]) writeWalkthroughStep(bad, s);
    expect(s.data).toEqual({});
    writeWalkthroughStep(3, s);
    expect(s.data).toEqual({ 'corvane.setup.step': '3' });
  });

  it('runs not started → in progress → dismissed → completed → reset', () => {
    const s = memory();
    const seen: State[] = [stateOf(s)];
    writeWalkthroughStep(1, s);
    seen.push(stateOf(s));
    dismissWalkthrough(s);
    seen.push(stateOf(s));
    markWalkthroughCompleted(s, new Date('2026-05-01T10:00:00Z'));
    forgetWalkthroughStep(s);
    seen.push(stateOf(s));
    expect(s.data).toEqual({ 'corvane.setup.completed.v1': '2026-05-01T10:00:00.000Z' });
    writeWalkthroughStep(2, s);
    dismissWalkthrough(s);
    resetWalkthrough(s);
    seen.push(stateOf(s));
    expect(seen).toEqual(['not started', 'in progress', 'dismissed', 'completed', 'not started']);
    expect(s.data).toEqual({});
  });
});

describe('the automatic opening', () => {
  const report = (ready: boolean) => ({ success: true, report: { ready, blocking: [], sections: {} } });
  const base: AutoOpenFacts = { completed: false, dismissed: false, autoOpened: false, completeness: report(false), statsTotal: 0 };

  it.each<[string, Partial<AutoOpenFacts>, boolean]>([
    ['a new user', {}, true],
    ['one application on record', { statsTotal: 1 }, false],
    ['statistics that failed', { statsTotal: null }, false],
    ['a ready profile', { completeness: report(true) }, false],
    ['no report (failed)', { completeness: undefined }, false],
    ['an answer without success', { completeness: { report: { ready: false } } }, false],
    ['already opened in this run', { autoOpened: true }, false],
    ['finished before', { completed: true }, false],
    ['left with "Exit setup"', { dismissed: true }, false],
  ])('%s: %s', (_name, change, opens) => {
    expect(shouldAutoOpen({ ...base, ...change })).toBe(opens);
  });
});

describe('storage that cannot be used', () => {
  beforeEach(() => localStorage.clear());
  it('reads as absent and drops writes without throwing', () => {
    localStorage.setItem('corvane.setup.step', '2');
    expect(walkthroughInProgress()).toBe(true);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(walkthroughInProgress()).toBe(false);
    expect(walkthroughCompleted()).toBe(false);
    expect(() => writeWalkthroughStep(3)).not.toThrow();
    expect(() => markWalkthroughCompleted()).not.toThrow();
  });
});
