import { MutationObserver as QueryMutation, type QueryClient } from '@tanstack/react-query';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetBackendStateForTests } from '../api/backend';
import { jsonResponse } from '../api/testing';
import { createQueryClient } from '../query/client';
import { clearToastsForTests, useToastStore } from '../toasts/store';
import { jobKeys, toApplicationRecord, type ApplicationRecord } from './jobs';
import { outcomeMutationOptions, rollbackOutcome, writeOutcome, type OutcomeChange } from './outcomeChange';
import type { Outcome } from './outcomes';

const record = (id: string, outcome: Outcome | null = null) =>
  ({ ...toApplicationRecord({ id, application_status: 'completed' })!, outcome }) as ApplicationRecord;

describe('writing and taking back an outcome', () => {
  const list = [record('1'), record('2', 'offer')];

  it('replaces only the changed record', () => {
    const next = writeOutcome(list, '1', 'landed')!;
    expect(next.map((r) => r.outcome)).toEqual(['landed', 'offer']);
    expect(next[1]).toBe(list[1]);
    expect(writeOutcome(list, '9', 'landed')).toBe(list);
  });

  it.each([
    ['the record still holds what the change wrote', 'landed', 'landed', null],
    ['a later change of the record stays', 'offer', 'landed', 'offer'],
  ] as const)('rolls back when %s', (_label, current, written, expected) => {
    const l = [record('1', current)];
    expect(rollbackOutcome(l, '1', written, null)![0].outcome).toBe(expected);
  });
});

/** A backend whose outcome answers the test releases one by one. */
function controlledBackend() {
  const pending: { id: string; resolve: (ok: boolean) => void }[] = [];
  const puts: { id: string; outcome: unknown }[] = [];
  let listGets = 0;
  const fetchMock = vi.fn(async (url: string, init?: RequestInit) => {
    const path = new URL(url).pathname;
    if (init?.method === 'PUT') {
      const id = decodeURIComponent(path.split('/')[3]);
      puts.push({ id, outcome: JSON.parse(String(init.body)).outcome });
      const ok = await new Promise<boolean>((resolve) => pending.push({ id, resolve }));
      return ok ? jsonResponse(200, { success: true }) : jsonResponse(409, { detail: `cannot move ${id}` });
    }
    listGets++;
    return jsonResponse(200, { jobs: [] });
  });
  return {
    fetchMock,
    puts,
    listGets: () => listGets,
    /** Answers the oldest outstanding change of that card. */
    answer: (id: string, ok: boolean) => pending.splice(pending.findIndex((p) => p.id === id), 1)[0].resolve(ok),
    waitForPut: (n: number) => vi.waitFor(() => expect(puts.length).toBe(n)),
  };
}

describe('the optimistic outcome change against a query cache', () => {
  let qc: QueryClient;
  let backend: ReturnType<typeof controlledBackend>;
  const outcomes = () => qc.getQueryData<ApplicationRecord[]>(jobKeys.list)!.map((r) => `${r.id}:${r.outcome}`);
  const move = (change: OutcomeChange) => new QueryMutation(qc, outcomeMutationOptions(qc)).mutate(change).catch(() => undefined);

  beforeEach(() => {
    resetBackendStateForTests();
    clearToastsForTests();
    backend = controlledBackend();
    vi.stubGlobal('fetch', backend.fetchMock);
    qc = createQueryClient();
    qc.setQueryData(jobKeys.list, [record('1'), record('2'), record('3', 'offer')]);
  });

  afterEach(() => vi.unstubAllGlobals());

  it('shows the change at once, keeps it on success and refreshes the list once', async () => {
    const done = move({ id: '1', outcome: 'responded' });
    await backend.waitForPut(1);
    expect(outcomes()).toEqual(['1:responded', '2:null', '3:offer']);
    expect(backend.puts).toEqual([{ id: '1', outcome: 'responded' }]);
    backend.answer('1', true);
    await done;
    expect(outcomes()[0]).toBe('1:responded');
    expect(qc.getQueryState(jobKeys.list)?.isInvalidated).toBe(true);
    expect(useToastStore.getState().toasts).toEqual([]);
  });

  it('takes back only the failed card while another move is in flight', async () => {
    const first = move({ id: '1', outcome: 'interviewed' });
    await backend.waitForPut(1);
    const second = move({ id: '3', outcome: null });
    await backend.waitForPut(2);
    expect(outcomes()).toEqual(['1:interviewed', '2:null', '3:null']);

    backend.answer('1', false);
    await first;
    expect(outcomes()).toEqual(['1:null', '2:null', '3:null']);
    // No refresh while a change is still in flight: it would bring back the old column.
    expect(qc.getQueryState(jobKeys.list)?.isInvalidated).toBe(false);

    backend.answer('3', true);
    await second;
    expect(outcomes()).toEqual(['1:null', '2:null', '3:null']);
    expect(qc.getQueryState(jobKeys.list)?.isInvalidated).toBe(true);
  });

  it('keeps a later move of the same card when the earlier one fails', async () => {
    const first = move({ id: '2', outcome: 'responded' });
    await backend.waitForPut(1);
    const second = move({ id: '2', outcome: 'landed' });
    await backend.waitForPut(2);
    backend.answer('2', false);
    await vi.waitFor(() => expect(qc.isMutating()).toBe(1));
    expect(outcomes()[1]).toBe('2:landed');
    backend.answer('2', true);
    await Promise.all([first, second]);
    expect(outcomes()[1]).toBe('2:landed');
  });
});
