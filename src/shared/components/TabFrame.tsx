// A page's tabs and their panels. The address names the shown tab: the first tab at the page's
// path, the others at `<path>?tab=<id>`; choosing a tab replaces the address, and a `tab` that
// names no tab shows the opening tab and is replaced by that tab's address.
import { Suspense, useEffect, useState, type ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { tabAddress, tabNamed } from '../domain/tabAddress';
import { PagePlaceholder } from './PagePlaceholder';
import { STAYS_ON_PAGE } from './useLeaveGuard';
import { panelIdOf, tabId, TabBar, type TabBarProps } from './TabBar';

export interface TabFrameProps<T extends string> extends Omit<TabBarProps<T>, 'active' | 'onChoose'> {
  /** The page's own path, where its first tab stands. */
  path: string;
  /** The tab shown when the address names none; the first tab unless given. */
  opening?: T;
  /** A panel, once opened, stays mounted (hidden) while other tabs show, so unsaved edits survive a switch.
   *  Otherwise only the shown tab's panel exists and each visit starts it afresh. */
  keepOpened?: boolean;
  panelClassName?: string;
  /** A tab's panel content; `shown` is false while a kept panel is hidden. */
  panel: (tab: T, shown: boolean) => ReactNode;
}

export function TabFrame<T extends string>(props: TabFrameProps<T>) {
  const { path, opening, keepOpened = false, panelClassName, panel, ...bar } = props;
  const { search, hash } = useLocation();
  const navigate = useNavigate();
  const ids = bar.tabs.map((t) => t.id);
  const asked = new URLSearchParams(search).get('tab');
  const active = tabNamed(ids, asked) ?? opening ?? ids[0];
  const unknown = asked !== null && tabNamed(ids, asked) === null;
  const address = tabAddress(path, ids, active);

  useEffect(() => {
    if (unknown) navigate(address + hash, { replace: true });
  }, [unknown, address, hash, navigate]);

  const [opened, setOpened] = useState<readonly T[]>([active]);
  if (keepOpened && !opened.includes(active)) setOpened([...opened, active]);
  const mounted = bar.tabs.filter((t) => t.id === active || (keepOpened && opened.includes(t.id)));

  return (
    <>
      <TabBar
        {...bar}
        active={active}
        // Kept panels keep their edits, so a tab on another path (one page at two addresses) never asks about them.
        onChoose={(tab) => navigate(tabAddress(path, ids, tab), { replace: true, state: keepOpened ? STAYS_ON_PAGE : undefined })}
      />
      {mounted.map((t) => (
        <div
          key={t.id}
          id={panelIdOf(bar.idPrefix, t.id)}
          role="tabpanel"
          aria-labelledby={tabId(bar.idPrefix, t.id)}
          hidden={t.id !== active}
          className={panelClassName}
        >
          <Suspense fallback={<PagePlaceholder />}>{panel(t.id, t.id === active)}</Suspense>
        </div>
      ))}
    </>
  );
}
