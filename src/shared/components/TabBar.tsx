// A row of tabs: one tab in the Tab order, arrow keys (and Home/End) move between them.
import type { KeyboardEvent, ReactNode } from 'react';

export interface TabItem<T extends string> {
  id: T;
  label: ReactNode;
}

export interface TabBarProps<T extends string> {
  tabs: readonly TabItem<T>[];
  active: T;
  onChoose: (tab: T) => void;
  /** The tab list's accessible name. */
  label: string;
  /** Tab ids are `<idPrefix>-tab-<id>`; panels `<idPrefix>-panel-<id>`. */
  idPrefix: string;
  className: string;
  tabClassName: string | ((on: boolean) => string);
}

export const tabId = (prefix: string, id: string) => `${prefix}-tab-${id}`;
export const panelIdOf = (prefix: string, id: string) => `${prefix}-panel-${id}`;

const STEPS: Record<string, number> = { ArrowRight: 1, ArrowLeft: -1 };

export function TabBar<T extends string>(props: TabBarProps<T>) {
  const { tabs, active, onChoose, label, idPrefix, className, tabClassName } = props;

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = tabs.findIndex((t) => t.id === active);
    let next: number;
    if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = tabs.length - 1;
    else if (e.key in STEPS) next = (at + STEPS[e.key] + tabs.length) % tabs.length;
    else return;
    e.preventDefault();
    const id = tabs[next].id;
    onChoose(id);
    document.getElementById(tabId(idPrefix, id))?.focus();
  };

  return (
    <div className={className} role="tablist" aria-label={label} onKeyDown={onKeyDown}>
      {tabs.map((t) => {
        const on = t.id === active;
        return (
          <button
            key={t.id}
            id={tabId(idPrefix, t.id)}
            type="button"
            role="tab"
            aria-selected={on}
            aria-controls={panelIdOf(idPrefix, t.id)}
            tabIndex={on ? 0 : -1}
            className={typeof tabClassName === 'string' ? tabClassName : tabClassName(on)}
            onClick={() => {
              if (!on) onChoose(t.id);
            }}
          >
            {t.label}
          </button>
        );
      })}
    </div>
  );
}
