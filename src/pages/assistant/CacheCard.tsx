import { memo, useId } from 'react';
import { AnswerEditor, IconButton } from '../../shared/components/QaParts';
import { BLANK_ANSWER, blurb, sourceBadge, type CacheEntry } from './cache';
import { formatDay } from './format';

export interface CacheCardProps {
  entry: CacheEntry;
  expanded: boolean;
  /** The editor's text while this entry is edited. */
  editText: string | null;
  saving: boolean;
  /** Its delete still runs. */
  deleting: boolean;
  onToggle: (id: string) => void;
  onEdit: (entry: CacheEntry) => void;
  onEditText: (id: string, text: string) => void;
  onCancelEdit: () => void;
  onSave: (id: string, text: string) => void;
  onCopy: (entry: CacheEntry) => void;
  onDelete: (entry: CacheEntry) => void;
}

export const CacheCard = memo(function CacheCard(props: CacheCardProps) {
  const { entry, expanded, editText, saving, deleting } = props;
  const id = useId();
  const badge = sourceBadge(entry.source);
  const blank = entry.answer.trim() === '';

  return (
    <article className={`qa-card cache-card${expanded ? ' cache-card--open' : ''}`}>
      <div className="cache-card__row">
        <button
          type="button"
          className="cache-card__toggle"
          aria-expanded={expanded}
          aria-controls={expanded ? `${id}-detail` : undefined}
          onClick={() => props.onToggle(entry.id)}
        >
          <span className="qa-card__question">{entry.question}</span>
          {!expanded && <span className={`qa-card__answer cache-card__blurb${blank ? ' qa-muted' : ''}`}>{blank ? BLANK_ANSWER : blurb(entry.answer)}</span>}
        </button>
        <div className="cache-card__side">
          <span className={`badge badge-${badge.tone}`} title={badge.tip}>
            {badge.label}
          </span>
          <span className="qa-muted">Used {entry.timesUsed}×</span>
          <IconButton icon="delete" label="Delete cached answer" disabled={deleting} onClick={() => props.onDelete(entry)} />
        </div>
      </div>

      {expanded && (
        <div id={`${id}-detail`} className="cache-card__detail">
          {editText !== null ? (
            <AnswerEditor
              text={editText}
              rows={5}
              label="Edit answer"
              placeholder="What should we answer instead?"
              saving={saving}
              onText={(text) => props.onEditText(entry.id, text)}
              onSave={(text) => props.onSave(entry.id, text)}
              onCancel={props.onCancelEdit}
            />
          ) : (
            <>
              <p className={`cache-card__full${blank ? ' qa-muted' : ''}`}>{blank ? BLANK_ANSWER : entry.answer}</p>
              <div className="cache-card__actions">
                <button type="button" className="button" onClick={() => props.onEdit(entry)}>
                  Edit
                </button>
                <button type="button" className="button" onClick={() => props.onCopy(entry)}>
                  Copy
                </button>
                <span className="qa-muted cache-card__dates">
                  Last used {formatDay(entry.lastUsed)} · created {formatDay(entry.createdAt)}
                </span>
              </div>
            </>
          )}
        </div>
      )}
    </article>
  );
});
