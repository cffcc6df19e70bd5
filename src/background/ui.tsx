// Small building blocks of the background tabs.
import type { ReactNode } from 'react';
import '../styles/page.css';
import './background.css';

export function PageHeader({
  title,
  subtitle,
  unsaved,
  children,
}: {
  title: string;
  subtitle: string;
  unsaved?: boolean;
  children?: ReactNode;
}) {
  return (
    <header className="page-header">
      <div>
        <h1 className="page-title">{title}</h1>
        <p className="page-subtitle">{subtitle}</p>
      </div>
      <div className="page-actions">
        {unsaved && <span className="unsaved-marker">Unsaved changes</span>}
        {children}
      </div>
    </header>
  );
}

export function Field({
  label,
  htmlFor,
  help,
  error,
  wide,
  children,
}: {
  label: string;
  htmlFor: string;
  help?: string;
  error?: string | null;
  wide?: boolean;
  children: ReactNode;
}) {
  return (
    <div className={wide ? 'field field-wide' : 'field'}>
      <label className="field-label" htmlFor={htmlFor}>
        {label}
      </label>
      {children}
      {help && <span className="field-help">{help}</span>}
      {error && (
        <span className="field-error" role="alert">
          {error}
        </span>
      )}
    </div>
  );
}

/** A "Yes" / "No" pair; the pressed one is highlighted. */
export function YesNo({
  value,
  onChange,
  label,
  disabled,
}: {
  value: boolean | null;
  onChange: (v: boolean) => void;
  label: string;
  disabled?: boolean;
}) {
  return (
    <div className="yes-no" role="group" aria-label={label}>
      {([true, false] as const).map((v) => (
        <button
          key={String(v)}
          type="button"
          className={value === v ? 'yes-no-button pressed' : 'yes-no-button'}
          aria-pressed={value === v}
          disabled={disabled}
          onClick={() => onChange(v)}
        >
          {v ? 'Yes' : 'No'}
        </button>
      ))}
    </div>
  );
}

/**
 * A failed read: saving stays refused until the stored values arrive, so that
 * a save never writes empty fields over them.
 */
export function LoadFailure({ what, error, onRetry }: { what: string; error: unknown; onRetry: () => void }) {
  const message = error instanceof Error && error.message ? error.message : 'unknown error';
  return (
    <div className="notice notice-clay" role="alert">
      <div>
        <p className="notice-title">Couldn't load {what}: {message}</p>
        <p className="notice-text">Saving is off until it loads, so nothing stored is overwritten.</p>
      </div>
      <button type="button" className="button" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}

export function SkeletonCards({ count }: { count: number }) {
  return (
    <div className="card-stack" aria-busy="true" aria-label="Loading">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="skeleton-card" />
      ))}
    </div>
  );
}

/** "On this page": one entry per section; the active one is highlighted. */
export function SideNav({
  items,
  active,
  onGo,
}: {
  items: readonly { id: string; label: string; mark?: string }[];
  active: string | null;
  onGo: (id: string) => void;
}) {
  return (
    <nav className="side-nav" aria-label="On this page">
      <p className="side-nav-title">On this page</p>
      <ul>
        {items.map((item) => (
          <li key={item.id}>
            <button
              type="button"
              className={active === item.id ? 'side-nav-link active' : 'side-nav-link'}
              aria-current={active === item.id ? 'location' : undefined}
              onClick={() => onGo(item.id)}
            >
              {item.mark && <span className={`mark mark-${item.mark}`} aria-hidden="true" />}
              {item.label}
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}
