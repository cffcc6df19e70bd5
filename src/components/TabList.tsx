// A row of tabs: the chosen one is the only one in the Tab order, and the arrow
// keys move along the row. Each tab controls the panel `<idPrefix>-panel-<id>`.
import type { KeyboardEvent } from 'react';

export const tabId = (idPrefix: string, id: string) => `${idPrefix}-tab-${id}`;
export const panelId = (idPrefix: string, id: string) => `${idPrefix}-panel-${id}`;

export function TabList<T extends string>({
  label,
  idPrefix,
  tabs,
  active,
  onChoose,
  className,
  tabClassName,
}: {
  label: string;
  idPrefix: string;
  tabs: readonly { id: T; label: string }[];
  active: T;
  onChoose: (id: T) => void;
  className: string;
  tabClassName: string;
}) {
  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
    if (!step) return;
    e.preventDefault();
    const at = tabs.findIndex((t) => t.id === active);
    const next = tabs[(at + step + tabs.length) % tabs.length].id;
    onChoose(next);
    document.getElementById(tabId(idPrefix, next))?.focus();
  };
  return (
    <div className={className} role="tablist" aria-label={label} onKeyDown={onKeyDown}>
      {tabs.map((t) => (
        <button
          key={t.id}
          id={tabId(idPrefix, t.id)}
          type="button"
          role="tab"
          className={tabClassName}
          aria-selected={t.id === active}
          aria-controls={panelId(idPrefix, t.id)}
          tabIndex={t.id === active ? 0 : -1}
          onClick={() => onChoose(t.id)}
        >
          {t.label}
        </button>
      ))}
    </div>
  );
}
