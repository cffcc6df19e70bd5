import { useState, type KeyboardEvent } from 'react';
import { addTag } from './tagList';
import './tagList.css';

interface Props {
  id?: string;
  value: readonly string[];
  onChange: (next: string[]) => void;
  placeholder?: string;
  disabled?: boolean;
  /** The accessible name of the input when no label points at `id`. */
  ariaLabel?: string;
}

/** Tags with an input: Enter or a comma adds, Backspace on an empty input removes the last. */
export function TagList({ id, value, onChange, placeholder, disabled, ariaLabel }: Props) {
  const [input, setInput] = useState('');

  const commit = () => {
    const next = addTag(value, input);
    if (next.length !== value.length) onChange(next);
    setInput('');
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' || e.key === ',') {
      e.preventDefault();
      commit();
    } else if (e.key === 'Backspace' && input === '' && value.length > 0) {
      onChange(value.slice(0, -1));
    }
  };

  return (
    <div className="tag-list">
      {value.map((tag) => (
        <span key={tag} className="tag">
          {tag}
          <button
            type="button"
            className="tag-remove"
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
        className="tag-input"
        value={input}
        placeholder={placeholder}
        disabled={disabled}
        aria-label={ariaLabel}
        onChange={(e) => setInput(e.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => input.trim() && commit()}
      />
    </div>
  );
}
