import { useId } from 'react';
import { AnswerEditor } from '../../shared/components/QaParts';
import type { FlaggedAnswer } from '../../shared/domain/answerCheck';
import { VERDICT_BADGES } from './check';

export interface FlaggedCardProps {
  item: FlaggedAnswer;
  busy: boolean;
  editText: string | null;
  onUseSuggestion: () => void;
  onEdit: () => void;
  onEditText: (text: string) => void;
  onCancelEdit: () => void;
  onSaveEdit: (text: string) => void;
  onKeep: () => void;
  onForget: () => void;
}

export function FlaggedCard({ item, busy, editText, ...on }: FlaggedCardProps) {
  const id = useId();
  return (
    <article className={`qa-card flagged-card flagged-card--${item.verdict}`} aria-labelledby={`${id}-q`}>
      <div className="qa-meta">
        <span className={`badge badge-${item.verdict === 'wrong' ? 'clay' : 'amber'}`}>{VERDICT_BADGES[item.verdict]}</span>
        {item.timesUsed >= 1 && <span className="qa-muted">Used {item.timesUsed}×</span>}
      </div>
      <h3 id={`${id}-q`} className="qa-card__question">
        {item.question}
      </h3>
      <dl className="flagged-card__texts">
        <dt>We answered</dt>
        <dd>{item.answer}</dd>
        {item.reason !== '' && (
          <>
            <dt>Why it was flagged</dt>
            <dd>{item.reason}</dd>
          </>
        )}
        {item.suggestedAnswer !== '' && (
          <>
            <dt>Suggested answer</dt>
            <dd>{item.suggestedAnswer}</dd>
          </>
        )}
      </dl>
      {editText !== null ? (
        <AnswerEditor
          text={editText}
          rows={4}
          label="Your answer"
          placeholder="What should forms answer instead?"
          saving={busy}
          onText={on.onEditText}
          onSave={on.onSaveEdit}
          onCancel={on.onCancelEdit}
        />
      ) : (
        <div className="flagged-card__actions">
          {item.suggestedAnswer !== '' && (
            <button type="button" className="button button-primary" disabled={busy} onClick={on.onUseSuggestion}>
              Use suggestion
            </button>
          )}
          <button type="button" className="button" disabled={busy} onClick={on.onEdit}>
            Edit
          </button>
          <button type="button" className="button" disabled={busy} onClick={on.onKeep}>
            It's fine
          </button>
          <button type="button" className="button button-danger-outline" disabled={busy} onClick={on.onForget}>
            Forget it (ask again)
          </button>
        </div>
      )}
    </article>
  );
}
