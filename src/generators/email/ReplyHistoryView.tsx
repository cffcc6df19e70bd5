import { useState } from 'react';
import { LoadFailed } from '../../components/LoadFailed';
import { useHour12 } from '../../stores/clock';
import { confirmAndRun } from '../common/confirmAndRun';
import { EmptyState } from '../common/EmptyState';
import { useCopy } from '../common/useCopy';
import { useReplyHistory, useReplyHistoryActions } from './api';
import { entryCountLabel, entryMetaLine, subjectLine, type ReplyHistoryEntry } from './logic';

type Id = string | number;

export function ReplyHistoryView({ openId, onOpen }: { openId: Id | null; onOpen: (id: Id | null) => void }) {
  const hour12 = useHour12();
  const history = useReplyHistory(true);
  const { remove, clear } = useReplyHistoryActions();

  const onDelete = (id: Id) =>
    confirmAndRun(
      {
        title: 'Delete this email reply?',
        message: 'The original email and its generated reply will be removed from history.',
        confirmLabel: 'Delete',
      },
      remove,
      id,
      'Deleted',
      () => onOpen(null),
    );

  const onClearAll = (n: number) =>
    confirmAndRun(
      {
        title: `Clear ${n} entries?`,
        message: 'All email reply history will be removed. This cannot be undone.',
        confirmLabel: 'Clear',
      },
      clear,
      undefined,
      'History cleared',
    );

  if (history.isPending) return <p className="gen-muted" role="status">Loading…</p>;
  if (history.isError) return <LoadFailed what="the history" error={history.error} onRetry={() => void history.refetch()} />;
  const entries = history.data;
  const open = openId === null ? undefined : entries.find((e) => e.id === openId);
  if (open) return <EntryView entry={open} hour12={hour12} onBack={() => onOpen(null)} onDelete={onDelete} busy={remove.isPending} />;
  if (entries.length === 0) return <EmptyState title="Nothing drafted yet." hint="Paste a recruiter email to begin." />;
  return (
    <div className="gen-card">
      <div className="gen-list-head">
        <span className="gen-count">{entryCountLabel(entries.length)}</span>
        <button type="button" className="button" onClick={() => void onClearAll(entries.length)} disabled={clear.isPending}>
          Clear all
        </button>
      </div>
      <ul className="gen-rows">
        {entries.map((e) => (
          <li key={e.id}>
            <button type="button" className="gen-row" onClick={() => onOpen(e.id)}>
              <span className="gen-row__title">{subjectLine(e.originalEmail)}</span>
              <span className="gen-row__meta">{entryMetaLine(e, hour12)}</span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

type Tab = 'original' | 'generated';

interface EntryProps {
  entry: ReplyHistoryEntry;
  hour12: boolean;
  busy: boolean;
  onBack: () => void;
  onDelete: (id: Id) => Promise<void>;
}

function EntryView({ entry, hour12, busy, onBack, onDelete }: EntryProps) {
  const [tab, setTab] = useState<Tab>('original');
  const copy = useCopy('Response copied');
  const tabs: Array<{ id: Tab; label: string }> = [
    { id: 'original', label: 'Original Email' },
    { id: 'generated', label: 'Generated Response' },
  ];
  return (
    <article className="gen-card gen-entry" aria-label="Email reply">
      <button type="button" className="button button-ghost gen-back" onClick={onBack}>
        ← Back to list
      </button>
      <div className="gen-tabs gen-tabs--small" role="tablist" aria-label="Email reply parts">
        {tabs.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            id={`reply-tab-${t.id}`}
            aria-selected={tab === t.id}
            aria-controls="reply-tab-panel"
            className={`gen-tab${tab === t.id ? ' gen-tab--on' : ''}`}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
        <button type="button" role="tab" aria-selected={false} className="gen-tab" disabled title="Coming soon">
          Analysis <span className="gen-badge">Soon</span>
        </button>
      </div>
      <div role="tabpanel" id="reply-tab-panel" aria-labelledby={`reply-tab-${tab}`} className="gen-tabpanel">
        {tab === 'original' ? (
          <>
            <p className="gen-muted">{entryMetaLine(entry, hour12)}</p>
            <h2 className="gen-entry__heading">{subjectLine(entry.originalEmail)}</h2>
            <textarea className="gen-input gen-textarea gen-letter" rows={12} value={entry.originalEmail} readOnly aria-label="Original email" />
          </>
        ) : (
          <textarea className="gen-input gen-textarea gen-letter" rows={12} value={entry.aiGeneratedResponse} readOnly aria-label="Generated response" />
        )}
      </div>
      <div className="gen-actions">
        <button type="button" className="button" onClick={() => void copy(entry.aiGeneratedResponse)}>Copy reply</button>
        <button type="button" className="button gen-danger" onClick={() => void onDelete(entry.id)} disabled={busy}>Delete</button>
      </div>
    </article>
  );
}
