// A generator's history: the list with its count and "Clear all", one entry
// opened in its place, and the confirmations before deleting.
import { useEffect, useRef, type ReactNode } from 'react';
import type { UseQueryResult } from '@tanstack/react-query';
import { EmptyState } from '../../../shared/components/EmptyState';
import { keepFocusOn } from '../../../shared/components/keepFocus';
import { LoadFailed, QueryFailed } from '../../../shared/components/ReadState';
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
  /** The list's body; a row opens its entry with `onOpen` from a control marked `data-history-id={id}`. */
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

  // Opening an entry replaces the row that opened it, and going back replaces the entry: the
  // keyboard follows, to the entry's heading (its frame until it is drawn), then to that row again.
  const entryFrame = useRef<HTMLDivElement>(null);
  const lastOpen = useRef(openId);
  useEffect(() => {
    const was = lastOpen.current;
    lastOpen.current = openId;
    if (openId !== null && openId !== was) {
      const frame = () => entryFrame.current;
      return keepFocusOn(() => frame()?.querySelector<HTMLElement>('h2[tabindex="-1"]') ?? frame(), { placeholder: frame });
    }
    if (openId === null && was !== null) {
      return keepFocusOn(() => document.querySelector<HTMLElement>(`[data-history-id="${window.CSS.escape(String(was))}"]`));
    }
  }, [openId]);

  const entry =
    openId === null ? null : renderEntry(openId, history.data, { onBack: () => onOpen(null), onDelete, busy: remove.isPending });
  if (entry) {
    return (
      <div ref={entryFrame} tabIndex={-1} className="gen-entry-frame">
        {entry}
      </div>
    );
  }
  if (history.isPending) return <p className="gen-muted" role="status">Loading…</p>;
  const entries = history.data;
  if (entries === undefined) return <LoadFailed what="the history" error={history.error} onRetry={() => void history.refetch()} />;
  if (entries.length === 0) {
    return (
      <>
        <QueryFailed what="the history" query={history} />
        <EmptyState kind="panel" title="Nothing drafted yet." text={texts.emptyText} />
      </>
    );
  }
  return (
    <div className="gen-card">
      <QueryFailed what="the history" query={history} />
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
