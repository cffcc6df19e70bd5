// The system page's two tabs and the address each one shows.
import { tabAddress as addressOf, tabOfSearch } from '../../shared/domain/tabAddress';

export type SystemTab = 'storage' | 'logs';

export const SYSTEM_PATH = '/database';

export const TABS: readonly { id: SystemTab; label: string }[] = [
  { id: 'storage', label: 'Storage' },
  { id: 'logs', label: 'Logs' },
];

const IDS = TABS.map((t) => t.id);

/** The `tab` parameter when it names a tab, else Logs under /logs, else Storage. */
export function initialTab(pathname: string, search: string): SystemTab {
  return tabOfSearch(IDS, search, pathname.startsWith('/logs') ? 'logs' : 'storage');
}

export const tabAddress = (tab: SystemTab) => addressOf(SYSTEM_PATH, IDS, tab);
