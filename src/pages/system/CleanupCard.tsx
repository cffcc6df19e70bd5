import { useState } from 'react';
import { hasData, ReadInline, type ReadView } from '../../shared/components/ReadState';
import { confirmService } from '../../shared/confirm/store';
import { addToast } from '../../shared/toasts/store';
import { useCleanup, useCleanupAll } from './api';
import {
  AGE_UNITS,
  ageAmount,
  ageDays,
  CLEANUPS,
  cleanupAllResult,
  cleanupQuestion,
  cleanupResult,
  grouped,
  type Age,
  type AgeUnit,
  type CleanupId,
  type DatabaseInfo,
} from './storage';
import { failedWith } from '../../shared/toasts/failure';

const startAges = (): Record<CleanupId, Age> =>
  Object.fromEntries(CLEANUPS.map((c) => [c.id, { amount: String(c.defaultDays), unit: 'days' }])) as Record<CleanupId, Age>;

/** The cleanup of each category; nothing runs until the counts it shows were read. */
export function CleanupCard({ info, refreshing }: { info: ReadView<DatabaseInfo>; refreshing: boolean }) {
  const [ages, setAges] = useState(startAges);
  const cleanup = useCleanup();
  const cleanupAll = useCleanupAll();
  const busy = cleanup.isPending || cleanupAll.isPending || refreshing || !hasData(info);
  const setAge = (id: CleanupId, patch: Partial<Age>) => setAges((a) => ({ ...a, [id]: { ...a[id], ...patch } }));

  const cleanOne = async (id: CleanupId) => {
    const category = CLEANUPS.find((c) => c.id === id)!;
    const days = ageDays(ages[id]);
    if (!(await confirmService.show(cleanupQuestion(category.label, days)))) return;
    cleanup.mutate(
      { id, days },
      {
        onSuccess: (deleted) => {
          const result = cleanupResult(category.label, deleted, days);
          addToast(result.type, result.text);
        },
        onError: failedWith('Cleanup failed'),
      },
    );
  };

  const cleanEverything = async () => {
    const ok = await confirmService.show({
      title: 'Clean up all categories?',
      message: 'Run cleanup on all three categories with their current thresholds. This cannot be undone.',
      confirmLabel: 'Clean up all',
      isDangerous: true,
    });
    if (!ok) return;
    const days = Object.fromEntries(CLEANUPS.map((c) => [c.id, ageDays(ages[c.id])])) as Record<CleanupId, number>;
    cleanupAll.mutate(days, {
      onSuccess: (total) => addToast(total > 0 ? 'success' : 'info', cleanupAllResult(total)),
      onError: failedWith('Cleanup-all failed'),
    });
  };

  return (
    <section className="card" aria-labelledby="cleanup-title">
      <div className="card-row">
        <div>
          <h2 id="cleanup-title" className="card-title">
            Free up space
          </h2>
          <p className="card-subtitle">Trim old entries you don't need. Cleanup is per-category and reversible only via backup.</p>
        </div>
        <button type="button" className="button button-danger" disabled={busy} onClick={() => void cleanEverything()}>
          {cleanupAll.isPending ? 'Cleaning…' : 'Clean all'}
        </button>
      </div>
      <ul className="cleanup-rows">
        {CLEANUPS.map((c) => {
          const age = ages[c.id];
          const running = cleanup.isPending && cleanup.variables?.id === c.id;
          return (
            <li key={c.id} className="cleanup-row">
              <div className="cleanup-text">
                <p className="cleanup-label">{c.label}</p>
                <p className="cleanup-description">{c.description}</p>
                <p className="cleanup-count">
                  <ReadInline quiet read={info} what={`the ${c.label.toLowerCase()} count`}>
                    {(i) => `Currently ${grouped(Math.max(0, i.tables[c.table] ?? 0))} entries.`}
                  </ReadInline>
                </p>
              </div>
              <div className="cleanup-controls" role="group" aria-label={`${c.label} age`}>
                <span className="cleanup-older">Older than</span>
                <input
                  className="input input-age"
                  type="number"
                  min={1}
                  aria-label={`${c.label}: older than`}
                  value={age.amount}
                  onChange={(e) => setAge(c.id, { amount: e.target.value })}
                  onBlur={() => setAge(c.id, { amount: String(ageAmount(age.amount)) })}
                />
                <select
                  className="select select-unit"
                  aria-label={`${c.label}: unit`}
                  value={age.unit}
                  onChange={(e) => setAge(c.id, { unit: e.target.value as AgeUnit })}
                >
                  {AGE_UNITS.map((u) => (
                    <option key={u.value} value={u.value}>
                      {u.value}
                    </option>
                  ))}
                </select>
                <button
                  type="button"
                  className="button button-danger"
                  aria-label={`Clean up ${c.label.toLowerCase()}`}
                  disabled={busy}
                  onClick={() => void cleanOne(c.id)}
                >
                  {running ? 'Cleaning…' : 'Clean up'}
                </button>
              </div>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
