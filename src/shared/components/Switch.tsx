// An on/off switch with its label; the whole row takes the click.
import { useId, type ReactNode } from 'react';
import { unreadReason, type Fact } from '../query/facts';
import { asView, hasData, readMark } from '../query/reads';
import { ReadInline } from './ReadState';
import './switch.css';

export function Switch({
  checked,
  onChange,
  disabled,
  children,
  note,
  read,
}: {
  checked: boolean;
  onChange: (next: boolean) => void;
  disabled?: boolean;
  /** The label. */
  children: ReactNode;
  /** A line under the label. */
  note?: ReactNode;
  /**
   * The read the switch's position comes from. Until it has data the switch shows
   * no position, is off, and says that the read is loading or failed; a position
   * kept after a failed re-read is shown with its mark.
   */
  read?: Fact;
}) {
  const id = useId();
  const view = read ? asView(read.read) : null;
  const unread = view !== null && !hasData(view);
  const said = unread || view?.state === 'kept';
  const row = (
    <label className={disabled || unread ? 'switch-row disabled' : 'switch-row'}>
      <button
        type="button"
        role="switch"
        aria-checked={!unread && checked}
        aria-labelledby={`${id}-label`}
        aria-describedby={[note && `${id}-note`, said && `${id}-read`].filter(Boolean).join(' ') || undefined}
        className={unread ? 'switch unread' : checked ? 'switch on' : 'switch'}
        disabled={disabled || unread}
        title={read && unread ? (unreadReason([read]) ?? undefined) : undefined}
        {...(view ? readMark(view) : {})}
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
  if (!read || !view) return row;
  // The read's state sits under the label, outside it: its "Try again" is a button of its own.
  return (
    <div className="switch-block">
      {row}
      {said && (
        <span id={`${id}-read`} className="switch-read">
          <ReadInline status read={view} what={read.what}>
            {() => null}
          </ReadInline>
        </span>
      )}
    </div>
  );
}
