// The activity page's tabs and the address each one stands at.

export type ActivityTab = 'analytics' | 'jobs' | 'risk';

export const TABS: readonly { id: ActivityTab; label: string }[] = [
  { id: 'analytics', label: 'Analytics' },
  { id: 'jobs', label: 'Jobs' },
  { id: 'risk', label: 'Risk check' },
];

/** The `tab` parameter when it names a tab; otherwise the path decides. */
export function initialTab(pathname: string, search: string): ActivityTab {
  const tab = new URLSearchParams(search).get('tab');
  if (tab === 'analytics' || tab === 'jobs' || tab === 'risk') return tab;
  if (pathname.startsWith('/jobs')) return 'jobs';
  if (pathname.startsWith('/risk')) return 'risk';
  return 'analytics';
}

export const tabAddress = (tab: ActivityTab): string => (tab === 'analytics' ? '/analytics' : `/analytics?tab=${tab}`);
