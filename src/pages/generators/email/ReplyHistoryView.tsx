import { useState } from 'react';
import { useHour12 } from '../../../shared/stores/clock';
import { BackButton, DeleteButton, HistoryView, type EntryControls, type HistoryTexts } from '../common/HistoryView';
import type { Id } from '../common/historyAnswer';
import { useCopy } from '../common/useCopy';
import { useReplyHistory, useReplyHistoryActions } from './api';
import { entryCountLabel, entryMetaLine, subjectLine, type ReplyHistoryEntry } from './logic';

const TEXTS: HistoryTexts = {
  deleteTitle: 'Delete this email reply?',
  deleteMessage: 'The original email and its generated reply will be removed from history.',
  deleted: 'Deleted',
  clearMessage: 'All email reply history will be removed. This cannot be undone.',
  clearLabel: 'Clear',
  emptyText: 'Paste a recruiter email to begin.',
  countLabel: entryCountLabel,
};

export function ReplyHistoryView({ openId, onOpen }: { openId: Id | null; onOpen: (id: Id | null) => void }) {
  const hour12 = useHour12();
  return (
    <HistoryView
      history={useReplyHistory(true)}
      actions={useReplyHistoryActions()}
      texts={TEXTS}
      openId={openId}
      onOpen={onOpen}
      renderEntry={(id, entries, controls) => {
        const open = entries?.find((e) => e.id === id);
        return open ? <EntryView entry={open} hour12={hour12} controls={controls} /> : null;
      }}
      renderList={(entries: ReplyHistoryEntry[]) => (
        <ul className="gen-rows">
          {entries.map((e) => (
            <li key={e.id}>
              <button type="button" className="gen-row" data-history-id={e.id} onClick={() => onOpen(e.id)}>
                <span className="gen-row__title">{subjectLine(e.originalEmail)}</span>
                <span className="gen-row__meta">{entryMetaLine(e, hour12)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    />
  );
}

type Tab = 'original' | 'generated';

function EntryView({ entry, hour12, controls }: { entry: ReplyHistoryEntry; hour12: boolean; controls: EntryControls }) {
  const [tab, setTab] = useState<Tab>('original');
  const copy = useCopy('Response copied');
  const tabs: Array<{ id: Tab; label: string }> = [
    { id: 'original', label: 'Original Email' },
    { id: 'generated', label: 'Generated Response' },
  ];
  return (
    <article className="gen-card gen-entry" aria-label="Email reply">
      <BackButton onBack={controls.onBack} />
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
        <DeleteButton id={entry.id} controls={controls} />
      </div>
    </article>
  );
}
