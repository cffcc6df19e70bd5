// Pieces shared by the pages of saved, cached and hand-written answers.
import type { ReactNode } from 'react';
import './qaPages.css';

/** Grey cards standing in for a list that is loading. */
export function PlaceholderCards({ count, label }: { count: number; label: string }) {
  return (
    <div className="qa-placeholders" role="status" aria-label={label}>
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="skeleton-card" />
      ))}
    </div>
  );
}

const ICONS = {
  edit: 'M4 20h4L19 9l-4-4L4 16zM14 6l4 4',
  delete: 'M5 7h14M10 7V4h4v3M7 7l1 13h8l1-13',
  pause: 'M9 5v14M15 5v14',
  play: 'M7 5l12 7-12 7z',
} as const;

export interface IconButtonProps {
  icon: keyof typeof ICONS;
  /** Accessible name. */
  label: string;
  /** Tooltip; the label when not given. */
  title?: string;
  disabled?: boolean;
  onClick: () => void;
}

export function IconButton({ icon, label, title, disabled, onClick }: IconButtonProps) {
  return (
    <button
      type="button"
      className={`icon-button${icon === 'delete' ? ' qa-danger' : ''}`}
      title={title ?? label}
      aria-label={label}
      disabled={disabled}
      onClick={onClick}
    >
      <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" className="qa-icon">
        <path d={ICONS[icon]} />
      </svg>
    </button>
  );
}

export interface AnswerEditorProps {
  text: string;
  rows: number;
  /** Accessible name of the text area. */
  label: string;
  placeholder: string;
  saving: boolean;
  onText: (text: string) => void;
  onSave: (text: string) => void;
  onCancel: () => void;
}

/** A text area for a corrected answer, with "Save answer" ("Saving…") and "Cancel". */
export function AnswerEditor({ text, rows, label, placeholder, saving, onText, onSave, onCancel }: AnswerEditorProps) {
  return (
    <form
      className="qa-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!saving) onSave(text);
      }}
    >
      <textarea
        className="textarea"
        rows={rows}
        aria-label={label}
        placeholder={placeholder}
        value={text}
        onChange={(e) => onText(e.target.value)}
      />
      <div className="qa-form__actions">
        <button type="button" className="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="submit" className="button button-primary" disabled={saving}>
          {saving ? 'Saving…' : 'Save answer'}
        </button>
      </div>
    </form>
  );
}

export interface PageHeaderProps {
  /** Id of the heading, for the section's aria-labelledby. */
  id: string;
  title: string;
  /** Shown beside the title, outside the heading (a count, say). */
  badge?: ReactNode;
  subtitle: string;
  /** The header's buttons. */
  children?: ReactNode;
}

export function PageHeader({ id, title, badge, subtitle, children }: PageHeaderProps) {
  return (
    <header className="page-header">
      <div>
        <div className="qa-title-row">
          <h1 id={id} className="page-title">
            {title}
          </h1>
          {badge}
        </div>
        <p className="page-subtitle">{subtitle}</p>
      </div>
      <div className="page-actions">{children}</div>
    </header>
  );
}
