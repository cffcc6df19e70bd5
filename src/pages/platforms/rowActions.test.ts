import { describe, expect, it, vi } from 'vitest';
import type { BoardRecord } from '../../shared/domain/boards';
import { readiness } from '../../shared/test/boards';
import { runRowAction, type RowActionDeps } from './rowActions';

const dice: BoardRecord = {
  slug: 'dice', name: 'Dice', tier: 'best-effort', status: 'paused', authenticated: true, dailyLimitReached: false,
};

function deps(over: Partial<RowActionDeps> = {}) {
  const log: string[] = [];
  const d: RowActionDeps = {
    readiness: readiness(),
    run: vi.fn(async (slug: string, action: string) => void log.push(`${action} ${slug}`)),
    acknowledge: vi.fn(async () => true),
    confirmStop: vi.fn(async () => true),
    toast: (type, message) => void log.push(`${type}: ${message}`),
    navigate: (to) => void log.push(`go ${to}`),
    ...over,
  };
  return { d, log };
}

describe('row actions on the board list', () => {
  it.each([
    ['resume sends the resume call', 'resume', {}, ['resume dice', 'success: Dice resumed.']],
    ['try again starts', 'try-again', {}, ['start dice', 'success: Dice started.']],
    ['pause', 'pause', {}, ['pause dice', 'success: Dice paused.']],
    ['stop after the question', 'stop', {}, ['stop dice', 'success: Dice stopped.']],
    ['force stop after the question', 'force-stop', {}, ['stop dice', 'success: Dice stopped.']],
    ['a declined stop sends nothing', 'stop', { confirmStop: async () => false }, []],
    ['a declined risk sends nothing', 'start', { acknowledge: async () => false }, []],
    [
      'start waits for the profile',
      'start',
      { readiness: readiness({ profileBlocked: true, blockingLabels: ['Résumé'], blockingSections: [{ key: 'resume', label: 'Résumé', tab: 'resume' }] }) },
      ['error: Finish your profile first — missing: Résumé', 'go /background?tab=resume'],
    ],
    [
      'start waits for job titles',
      'start',
      { readiness: readiness({ jobTitlesMissing: new Set(['dice']) }) },
      ['error: Dice has no job title to search for yet — add one to start.', 'go /platforms/dice/config'],
    ],
    [
      'a failed call says why',
      'pause',
      { run: async () => Promise.reject(new Error('Dice is not running')) },
      ['error: Could not pause Dice. Dice is not running.'],
    ],
    [
      'a refused start says why',
      'start',
      { run: async () => Promise.reject(new Error('Dice reached its daily cap')) },
      ['error: Could not start Dice. Dice reached its daily cap.'],
    ],
    ['a failure without a reason keeps the text alone', 'pause', { run: async () => Promise.reject(new Error('')) }, ['error: Could not pause Dice.']],
  ] as const)('%s', async (_label, action, over, expected) => {
    const { d, log } = deps(over as Partial<RowActionDeps>);
    await runRowAction(action, dice, d);
    expect(log).toEqual(expected);
  });

  it('asks with the state the board is really in', async () => {
    const { d } = deps();
    await runRowAction('force-stop', { ...dice, status: 'stopping' }, d);
    expect(d.confirmStop).toHaveBeenCalledWith('Dice', 'stopping');
  });
});
