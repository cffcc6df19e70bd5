import { useEffect, useId, useRef, useState, type ReactNode } from 'react';

export interface MenuItem {
  key: string;
  label: string;
}

interface Props {
  /** The button's text. */
  label: ReactNode;
  /** The button's accessible name when its text alone is not enough. */
  ariaLabel?: string;
  items: readonly MenuItem[];
  onChoose: (key: string) => void;
  /** Shown in place of the items when there are none. */
  emptyText?: string;
  /** Close when a mouse button is pressed outside the menu. */
  closeOnOutside?: boolean;
  buttonClassName?: string;
  selected?: string;
}

/** A button that opens a list of choices; choosing one closes it. */
export function Menu({ label, ariaLabel, items, onChoose, emptyText, closeOnOutside = true, buttonClassName = 'button', selected }: Props) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const id = useId();

  useEffect(() => {
    if (!open || !closeOnOutside) return;
    const onDown = (e: MouseEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open, closeOnOutside]);

  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open]);

  return (
    <div className="menu" ref={root}>
      <button
        type="button"
        className={buttonClassName}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        aria-label={ariaLabel}
        onClick={() => setOpen((o) => !o)}
      >
        {label}
        <span aria-hidden="true" className="menu-caret">▾</span>
      </button>
      {open && (
        <ul className="menu-list" role="menu" id={id}>
          {items.length === 0 && emptyText ? (
            <li className="menu-empty" role="none">
              {emptyText}
            </li>
          ) : (
            items.map((item) => (
              <li key={item.key} role="none">
                <button
                  type="button"
                  role={selected === undefined ? 'menuitem' : 'menuitemradio'}
                  aria-checked={selected === undefined ? undefined : selected === item.key}
                  className="menu-item"
                  onClick={() => {
                    setOpen(false);
                    onChoose(item.key);
                  }}
                >
                  {item.label}
                </button>
              </li>
            ))
          )}
        </ul>
      )}
    </div>
  );
}
