// Building blocks of the settings sections.
import { useId, useState, type ReactNode } from 'react';
import { Field } from '../../shared/components/PageParts';
import { firstUnread, ReadInline, type Fact } from '../../shared/components/ReadState';

export function Section({
  id,
  title,
  subtitle,
  children,
}: {
  id: string;
  title: string;
  subtitle: string;
  children: ReactNode;
}) {
  return (
    <section id={id} className="card settings-section" aria-labelledby={`${id}-title`}>
      <h2 id={`${id}-title`} className="card-title">
        {title}
      </h2>
      <p className="card-subtitle">{subtitle}</p>
      <div className="settings-section-body">{children}</div>
    </section>
  );
}

/**
 * A section that starts closed; its heading is the button that opens it. While
 * closed, a read its body stands on says on the heading's row that it is loading or failed.
 */
export function FoldedSection({
  id,
  title,
  subtitle,
  open,
  onToggle,
  reads = [],
  children,
}: {
  id: string;
  title: ReactNode;
  subtitle?: string;
  open: boolean;
  onToggle: () => void;
  /** The reads the body draws from. */
  reads?: ReadonlyArray<Fact>;
  children: ReactNode;
}) {
  const unread = open ? null : firstUnread(reads);
  return (
    <section id={id} className="card settings-section">
      <div className="fold-head">
        <h2 className="card-title">
          <button
            type="button"
            className="fold-button"
            aria-expanded={open}
            aria-controls={`${id}-body`}
            onClick={onToggle}
          >
            <span className={open ? 'fold-chevron open' : 'fold-chevron'} aria-hidden="true">
              ›
            </span>
            {title}
          </button>
        </h2>
        {unread && (
          <ReadInline read={unread.view} what={unread.what}>
            {() => null}
          </ReadInline>
        )}
      </div>
      {subtitle && <p className="card-subtitle">{subtitle}</p>}
      <div id={`${id}-body`} className="settings-section-body" hidden={!open}>
        {open && children}
      </div>
    </section>
  );
}

/** A masked field with a show / hide button. */
export function SecretField({
  id,
  label,
  value,
  onChange,
  placeholder,
  showLabel = 'Show',
  hideLabel = 'Hide',
  disabled,
  wide,
}: {
  id: string;
  label: ReactNode;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  showLabel?: string;
  hideLabel?: string;
  disabled?: boolean;
  /** Spans the whole row of a field grid. */
  wide?: boolean;
}) {
  const [shown, setShown] = useState(false);
  return (
    <Field label={label} htmlFor={id} wide={wide}>
      <div className="secret-row">
        <input
          id={id}
          className="input"
          type={shown ? 'text' : 'password'}
          autoComplete="off"
          spellCheck={false}
          value={value}
          placeholder={placeholder}
          disabled={disabled}
          onChange={(e) => onChange(e.target.value)}
        />
        <button type="button" className="button button-small" onClick={() => setShown(!shown)}>
          {shown ? hideLabel : showLabel}
        </button>
      </div>
    </Field>
  );
}

/** A group of radio buttons with a visible legend. */
export function RadioGroup<T extends string>({
  legend,
  name,
  value,
  options,
  onChange,
}: {
  legend: string;
  name: string;
  value: T;
  options: readonly { value: T; label: ReactNode; note?: ReactNode }[];
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <fieldset className="radio-group">
      <legend className="field-label">{legend}</legend>
      {options.map((o) => (
        <label key={o.value} className="radio-option" htmlFor={`${id}-${o.value}`}>
          <input
            id={`${id}-${o.value}`}
            type="radio"
            name={name}
            value={o.value}
            checked={value === o.value}
            onChange={() => onChange(o.value)}
          />
          <span>
            <span className="radio-label">{o.label}</span>
            {o.note && <span className="radio-note">{o.note}</span>}
          </span>
        </label>
      ))}
    </fieldset>
  );
}
