// The activity page's tabs and the address each one stands at.
import { tabAddress as addressOf, tabOfSearch } from '../../shared/domain/tabAddress';

export type ActivityTab = 'analytics' | 'jobs' | 'risk';

export const ACTIVITY_PATH = '/analytics';

export const TABS: readonly { id: ActivityTab; label: string }[] = [
  { id: 'analytics', label: 'Analytics' },
  { id: 'jobs', label: 'Jobs' },
  { id: 'risk', label: 'Risk check' },
];

const IDS = TABS.map((t) => t.id);

/** The `tab` parameter when it names a tab; otherwise the path decides. */
export function initialTab(pathname: string, search: string): ActivityTab {
  const byPath = pathname.startsWith('/jobs') ? 'jobs' : pathname.startsWith('/risk') ? 'risk' : 'analytics';
  return tabOfSearch(IDS, search, byPath);
}

export const tabAddress = (tab: ActivityTab): string => addressOf(ACTIVITY_PATH, IDS, tab);
