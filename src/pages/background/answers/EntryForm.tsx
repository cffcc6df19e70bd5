import { useId } from 'react';
import { TagList } from '../../../shared/components/TagList';
import type { EntryDraft } from './api';
import { categoryLabel } from './entries';

export interface EntryFormProps {
  mode: 'add' | 'edit';
  draft: EntryDraft;
  onChange: (draft: EntryDraft) => void;
  categories: readonly string[];
  busy: boolean;
  /** Saving waits for the user's choice (the entry was removed elsewhere). */
  held?: boolean;
  /** The form differs from what it opened with. */
  unsaved: boolean;
  onSave: () => void;
  onCancel: () => void;
}

export const draftReady = (d: EntryDraft) => d.question.trim() !== '' && d.answer.trim() !== '';

/** The add form and a card's edit form. */
export function EntryForm({ mode, draft, onChange, categories, busy, held = false, unsaved, onSave, onCancel }: EntryFormProps) {
  const id = useId();
  const set = <K extends keyof EntryDraft>(key: K, value: EntryDraft[K]) => onChange({ ...draft, [key]: value });
  const adding = mode === 'add';
  // A category the entry uses is always offered, even when the list does not hold it yet.
  const offered = categories.includes(draft.category) || draft.category === '' ? categories : [...categories, draft.category];

  return (
    <form
      className="qa-form"
      aria-labelledby={adding ? `${id}-title` : undefined}
      aria-label={adding ? undefined : 'Edit answer'}
      onSubmit={(e) => {
        e.preventDefault();
        if (draftReady(draft) && !busy && !held) onSave();
      }}
    >
      {adding && (
        <h2 id={`${id}-title`} className="qa-form__title">
          Add an answer
        </h2>
      )}
      <label className="field">
        <span className="field-label">Question</span>
        <input
          className="input"
          value={draft.question}
          placeholder={adding ? 'e.g. "Why do you want to work here?"' : undefined}
          onChange={(e) => set('question', e.target.value)}
        />
      </label>
      <label className="field">
        <span className="field-label">Answer</span>
        <textarea
          className="textarea"
          rows={adding ? 4 : 3}
          value={draft.answer}
          placeholder={adding ? 'Your answer — the bot will use this verbatim when it sees this question.' : undefined}
          onChange={(e) => set('answer', e.target.value)}
        />
      </label>
      <div className="qa-form__row">
        <label className="field">
          <span className="field-label">Category</span>
          <select className="select" value={draft.category} onChange={(e) => set('category', e.target.value)}>
            {offered.map((c) => (
              <option key={c} value={c}>
                {categoryLabel(c)}
              </option>
            ))}
          </select>
        </label>
        <div className="field qa-grow">
          <label className="field-label" htmlFor={`${id}-tags`}>
            Tags
          </label>
          <TagList id={`${id}-tags`} value={draft.tags} onChange={(tags) => set('tags', tags)} />
        </div>
      </div>
      {!adding && (
        <label className="check">
          <input type="checkbox" checked={draft.active} onChange={(e) => set('active', e.target.checked)} />
          Active
        </label>
      )}
      <div className="qa-form__actions">
        {unsaved && <span className="unsaved-marker qa-form__marker">Unsaved changes</span>}
        <button type="button" className="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="button button-primary" disabled={!draftReady(draft) || busy || held}>
          {busy && !adding ? 'Saving…' : 'Save'}
        </button>
      </div>
    </form>
  );
}
