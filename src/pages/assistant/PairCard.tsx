import { useEffect, useId, useRef } from 'react';
import { IconButton } from '../../shared/components/QaParts';
import { DIFFICULTIES, type Difficulty, type HelperPair } from './helper';

export interface PairCardProps {
  pair: HelperPair;
  /** Changed here and not saved: the card shows what was typed, not what is stored. */
  changed?: boolean;
  /** The editor holds what the backend does not: changes to a saved pair, or a new pair with text. */
  unsaved?: boolean;
  open: boolean;
  onOpen: () => void;
  onChange: (patch: Partial<HelperPair>) => void;
  onSave: () => void;
  onCancel: () => void;
  onDelete: () => void;
}

const DIFFICULTY_TONES: Record<Difficulty, string> = { easy: 'sage', medium: 'amber', hard: 'clay' };

export function PairCard({ pair, changed = false, unsaved = false, open, onOpen, onChange, onSave, onCancel, onDelete }: PairCardProps) {
  const id = useId();
  const questionRef = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (open) questionRef.current?.focus();
  }, [open]);

  if (open) {
    return (
      <form
        className="qa-card qa-card--editing qa-form"
        aria-label="Edit question and answer"
        onSubmit={(e) => {
          e.preventDefault();
          onSave();
        }}
      >
        <label className="field">
          <span className="field-label">Interview question</span>
          <textarea ref={questionRef} className="textarea" rows={2} value={pair.question} onChange={(e) => onChange({ question: e.target.value })} />
        </label>
        <label className="field">
          <span className="field-label">Your answer</span>
          <textarea className="textarea" rows={5} value={pair.answer} onChange={(e) => onChange({ answer: e.target.value })} />
        </label>
        <div className="qa-form__row">
          <label className="field qa-grow">
            <span className="field-label">Category</span>
            <input
              className="input"
              placeholder="Category (e.g., Technical, General)"
              value={pair.category}
              onChange={(e) => onChange({ category: e.target.value })}
            />
          </label>
          <label className="field">
            <span className="field-label">Difficulty</span>
            <select className="select" value={pair.difficulty} onChange={(e) => onChange({ difficulty: e.target.value as Difficulty })}>
              {DIFFICULTIES.map((d) => (
                <option key={d} value={d}>
                  {d}
                </option>
              ))}
            </select>
          </label>
        </div>
        <div className="qa-form__actions">
          {unsaved && <span className="unsaved-marker qa-form__marker">Unsaved changes</span>}
          <button type="button" className="button" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="button button-primary">
            Save
          </button>
        </div>
      </form>
    );
  }

  return (
    <article className="qa-card pair-card" aria-labelledby={`${id}-q`}>
      <div className="pair-card__body">
        <h3 id={`${id}-q`} className="qa-card__question">
          {pair.question || <span className="qa-muted">No question yet</span>}
        </h3>
        <p className="qa-card__answer">{pair.answer}</p>
        <div className="qa-meta">
          {pair.category !== '' && <span className="badge badge-muted">{pair.category}</span>}
          <span className={`badge badge-${DIFFICULTY_TONES[pair.difficulty]}`}>{pair.difficulty}</span>
          {(!pair.saved || changed) && <span className="badge badge-amber">not saved</span>}
        </div>
      </div>
      <div className="qa-card__actions">
        <IconButton icon="edit" label="Edit answer" onClick={onOpen} />
        <IconButton icon="delete" label="Delete answer" onClick={onDelete} />
      </div>
    </article>
  );
}
