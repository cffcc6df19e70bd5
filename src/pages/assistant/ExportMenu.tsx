import { useEffect, useId, useRef, useState } from 'react';
import type { ExportKind } from './helper';

export interface ExportMenuProps {
  disabled: boolean;
  onExport: (kind: ExportKind) => void;
  onCopy: () => void;
}

const CHOICES: readonly { label: string; kind: ExportKind | 'copy' }[] = [
  { label: 'Export as CSV', kind: 'csv' },
  { label: 'Export as JSON', kind: 'json' },
  { label: 'Export as plain text', kind: 'txt' },
  { label: 'Copy all to clipboard', kind: 'copy' },
];

/** "Export" with its menu; a click outside or Escape closes it. */
export function ExportMenu({ disabled, onExport, onCopy }: ExportMenuProps) {
  const [open, setOpen] = useState(false);
  const id = useId();
  const root = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (e: PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      setOpen(false);
      button.current?.focus();
    };
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('keydown', onKey);
    root.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  useEffect(() => {
    if (disabled) setOpen(false);
  }, [disabled]);

  const choose = (kind: ExportKind | 'copy') => {
    setOpen(false);
    button.current?.focus();
    if (kind === 'copy') onCopy();
    else onExport(kind);
  };

  const moveFocus = (step: number) => {
    const items = Array.from(root.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? []);
    const at = items.indexOf(document.activeElement as HTMLElement);
    items[(at + step + items.length) % items.length]?.focus();
  };

  return (
    <div className="qa-menu" ref={root}>
      <button
        ref={button}
        type="button"
        className="button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        disabled={disabled}
        onClick={() => setOpen((o) => !o)}
      >
        Export
      </button>
      {open && (
        <div
          id={id}
          role="menu"
          className="qa-menu__list"
          onKeyDown={(e) => {
            if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
              e.preventDefault();
              moveFocus(e.key === 'ArrowDown' ? 1 : -1);
            }
          }}
        >
          {CHOICES.map((c) => (
            <button key={c.kind} type="button" role="menuitem" tabIndex={-1} className="qa-menu__item" onClick={() => choose(c.kind)}>
              {c.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
