// Building blocks of the feature pages: the page header, a labelled field and
// the "On this page" navigation beside long pages.
import type { ReactNode } from 'react';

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
  label: ReactNode;
  htmlFor: string;
  help?: ReactNode;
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
