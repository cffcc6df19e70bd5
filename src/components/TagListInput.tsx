// A list of short texts typed one at a time: Enter, a comma or leaving the field adds
// what was typed; Backspace in the empty field takes the last one away.
import { useState, type KeyboardEvent } from 'react';
import './tagListInput.css';

export interface TagListInputProps {
  value: readonly string[];
  onChange: (next: string[]) => void;
  placeholder?: string;
  /** Accessible name of the text field. */
  label: string;
  id?: string;
  disabled?: boolean;
}

/** The list with `typed` added: trimmed, not empty, not already there (exact comparison). */
export function addTag(list: readonly string[], typed: string): string[] {
  const tag = typed.trim();
  return tag === '' || list.includes(tag) ? [...list] : [...list, tag];
}

export function TagListInput({ value, onChange, placeholder, label, id, disabled }: TagListInputProps) {
  const [typed, setTyped] = useState('');

  const commit = () => {
    const next = addTag(value, typed);
    if (next.length !== value.length) onChange(next);
    setTyped('');
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing) return;
    if (e.key === 'Enter' || e.key === ',') {
      e.preventDefault();
      commit();
    } else if (e.key === 'Backspace' && typed === '' && value.length > 0) {
      e.preventDefault();
      onChange(value.slice(0, -1));
    }
  };

  return (
    <div className="tag-list-input">
      {value.map((tag) => (
        <span key={tag} className="tag-list-input__tag">
          {tag}
          <button
            type="button"
            className="tag-list-input__remove"
            aria-label={`Remove ${tag}`}
            disabled={disabled}
            onClick={() => onChange(value.filter((t) => t !== tag))}
          >
            ×
          </button>
        </span>
      ))}
      <input
        id={id}
        className="tag-list-input__field"
        value={typed}
        aria-label={label}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(e) => setTyped(e.target.value)}
        onKeyDown={onKeyDown}
        onBlur={commit}
      />
    </div>
  );
}
