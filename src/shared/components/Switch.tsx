// An on/off switch with its label; the whole row takes the click.
import { useId, type ReactNode } from 'react';
import './switch.css';

export function Switch({
  checked,
  onChange,
  disabled,
  children,
  note,
}: {
  checked: boolean;
  onChange: (next: boolean) => void;
  disabled?: boolean;
  /** The label. */
  children: ReactNode;
  /** A line under the label. */
  note?: ReactNode;
}) {
  const id = useId();
  return (
    <label className={disabled ? 'switch-row disabled' : 'switch-row'}>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={note ? `${id}-note` : undefined}
        className={checked ? 'switch on' : 'switch'}
        disabled={disabled}
        onClick={() => onChange(!checked)}
      >
        <span className="switch-knob" />
      </button>
      <span className="switch-text">
        <span id={`${id}-label`} className="switch-label">
          {children}
        </span>
        {note && (
          <span id={`${id}-note`} className="switch-note">
            {note}
          </span>
        )}
      </span>
    </label>
  );
}
