// A generator's history: the list with its count and "Clear all", one entry
// opened in its place, and the confirmations before deleting.
import type { ReactNode } from 'react';
import type { UseQueryResult } from '@tanstack/react-query';
import { EmptyState } from '../../../shared/components/EmptyState';
import { LoadFailed } from '../../../shared/components/LoadFailed';
import { confirmAndRun, type Change } from './confirmAndRun';
import type { Id } from './historyAnswer';

type Running<V> = Change<V> & { isPending: boolean };

export interface HistoryTexts {
  /** The delete confirmation's title and message, and the toast after. */
  deleteTitle: string;
  deleteMessage: string;
  deleted: string;
  /** The clear confirmation's message and its confirm button. */
  clearMessage: string;
  clearLabel: string;
  /** The empty list's line under "Nothing drafted yet.". */
  emptyText: string;
  countLabel: (n: number) => string;
}

export interface EntryControls {
  onBack: () => void;
  onDelete: (id: Id) => Promise<void>;
  /** A delete runs. */
  busy: boolean;
}

interface Props<E extends { id: Id }> {
  history: UseQueryResult<E[]>;
  actions: { remove: Running<Id>; clear: Running<void> };
  texts: HistoryTexts;
  openId: Id | null;
  onOpen: (id: Id | null) => void;
  /** The list's body; a row opens its entry with `onOpen`. */
  renderList: (entries: E[]) => ReactNode;
  /** The opened entry, given the list when it is read; null shows the list instead. */
  renderEntry: (id: Id, entries: E[] | undefined, controls: EntryControls) => ReactNode;
}

export function HistoryView<E extends { id: Id }>({ history, actions, texts, openId, onOpen, renderList, renderEntry }: Props<E>) {
  const { remove, clear } = actions;
  const onDelete = (id: Id) =>
    confirmAndRun(
      { title: texts.deleteTitle, message: texts.deleteMessage, confirmLabel: 'Delete' },
      remove,
      id,
      texts.deleted,
      () => onOpen(null),
    );

  const onClearAll = (n: number) =>
    confirmAndRun(
      { title: `Clear ${n} entries?`, message: texts.clearMessage, confirmLabel: texts.clearLabel },
      clear,
      undefined,
      'History cleared',
      () => onOpen(null),
    );

  const entry =
    openId === null ? null : renderEntry(openId, history.data, { onBack: () => onOpen(null), onDelete, busy: remove.isPending });
  if (entry) return entry;
  if (history.isPending) return <p className="gen-muted" role="status">Loading…</p>;
  if (history.isError) return <LoadFailed what="the history" error={history.error} onRetry={() => void history.refetch()} />;
  const entries = history.data;
  if (entries.length === 0) return <EmptyState kind="panel" title="Nothing drafted yet." text={texts.emptyText} />;
  return (
    <div className="gen-card">
      <div className="gen-list-head">
        <span className="gen-count">{texts.countLabel(entries.length)}</span>
        <button type="button" className="button" onClick={() => void onClearAll(entries.length)} disabled={clear.isPending}>
          Clear all
        </button>
      </div>
      {renderList(entries)}
    </div>
  );
}

/** The opened entry's way back to the list. */
export function BackButton({ onBack }: { onBack: () => void }) {
  return (
    <button type="button" className="button button-ghost gen-back" onClick={onBack}>
      ← Back to list
    </button>
  );
}

/** The opened entry's "Delete", asking first. */
export function DeleteButton({ id, controls }: { id: Id; controls: EntryControls }) {
  return (
    <button type="button" className="button button-danger-outline" onClick={() => void controls.onDelete(id)} disabled={controls.busy}>
      Delete
    </button>
  );
}
