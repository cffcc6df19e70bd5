import { useHour12 } from '../../../shared/stores/clock';
import { LoadFailed, QueryFailed, readFailed } from '../../../shared/components/ReadState';
import { BackButton, DeleteButton, HistoryView as History, type EntryControls, type HistoryTexts } from '../common/HistoryView';
import type { Id } from '../common/historyAnswer';
import { formatDateTime } from '../common/format';
import { useCopy } from '../common/useCopy';
import { useLetterActions, useLetterEntry, useLetterHistory } from './api';
import { cellText, entryHeading, letterCountLabel, type LetterHistoryEntry } from './logic';
import type { PrintLetter } from './printView';

interface Props {
  openId: Id | null;
  onOpen: (id: Id | null) => void;
  onPrint: (letter: PrintLetter) => void;
}

const TEXTS: HistoryTexts = {
  deleteTitle: 'Delete this cover letter?',
  deleteMessage: 'This removes the entry from history. The job application keeps any letter already attached.',
  deleted: 'Entry deleted',
  clearMessage: 'All cover letter history will be removed. This cannot be undone.',
  clearLabel: 'Clear all',
  emptyText: "Generate your first cover letter and it'll land here.",
  countLabel: letterCountLabel,
};

export function HistoryView({ openId, onOpen, onPrint }: Props) {
  const hour12 = useHour12();
  return (
    <History
      history={useLetterHistory(true)}
      actions={useLetterActions()}
      texts={TEXTS}
      openId={openId}
      onOpen={onOpen}
      renderEntry={(id, _entries, controls) => <EntryView id={id} controls={controls} onPrint={onPrint} />}
      renderList={(entries: LetterHistoryEntry[]) => (
        <table className="gen-table">
          <thead>
            <tr>
              <th scope="col">Company</th>
              <th scope="col">Job Title</th>
              <th scope="col" className="gen-num">Words</th>
              <th scope="col">Date</th>
            </tr>
          </thead>
          <tbody>
            {entries.map((e) => (
              // A click in any cell opens the entry; the button's own (the keyboard's way in) reaches the row too.
              <tr key={e.id} className="gen-table-row" onClick={() => onOpen(e.id)}>
                <td>
                  <button
                    type="button"
                    className="gen-row-link"
                    data-history-id={e.id}
                    aria-label={e.companyName.trim() ? undefined : `Open the letter of ${formatDateTime(e.createdAt, hour12) || 'an unknown date'}`}
                  >
                    {cellText(e.companyName)}
                  </button>
                </td>
                <td>{cellText(e.jobTitle)}</td>
                <td className="gen-num">{e.wordCount}</td>
                <td>{formatDateTime(e.createdAt, hour12)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    />
  );
}

function EntryView({ id, controls, onPrint }: { id: Id; controls: EntryControls; onPrint: (letter: PrintLetter) => void }) {
  const hour12 = useHour12();
  const entry = useLetterEntry(id);
  const copy = useCopy('Cover letter copied');
  const back = <BackButton onBack={controls.onBack} />;
  if (entry.isPending) return <div className="gen-card">{back}<p className="gen-muted" role="status">Loading…</p></div>;
  if (!entry.data) {
    return (
      <div className="gen-card">
        {back}
        {readFailed(entry) ? (
          <LoadFailed what="the entry" error={entry.error} onRetry={() => void entry.refetch()} />
        ) : (
          <p className="gen-error">This entry is no longer in history.</p>
        )}
      </div>
    );
  }
  const e = entry.data;
  return (
    <article className="gen-card gen-entry" aria-labelledby="letter-entry-heading">
      {back}
      <QueryFailed what="the entry" query={entry} />
      <p className="gen-muted">{formatDateTime(e.createdAt, hour12)}</p>
      <h2 id="letter-entry-heading" className="gen-entry__heading" tabIndex={-1}>
        {entryHeading(e.companyName, e.jobTitle)}
      </h2>
      <label className="gen-label" htmlFor="letter-entry-text">Cover letter</label>
      <textarea id="letter-entry-text" className="gen-input gen-textarea gen-letter" rows={14} value={e.coverLetterText} readOnly />
      {e.jobDescription.trim() !== '' && (
        <details className="gen-details">
          <summary>View job description</summary>
          <p className="gen-pre">{e.jobDescription}</p>
        </details>
      )}
      <div className="gen-actions">
        <button type="button" className="button" onClick={() => void copy(e.coverLetterText)}>Copy</button>
        <button
          type="button"
          className="button"
          onClick={() => onPrint({ company: e.companyName, title: e.jobTitle, text: e.coverLetterText })}
        >
          Save as PDF
        </button>
        <DeleteButton id={e.id} controls={controls} />
      </div>
    </article>
  );
}
