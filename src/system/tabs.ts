// The system page's two tabs and the address each one shows.

export type SystemTab = 'storage' | 'logs';

export const TABS: readonly { id: SystemTab; label: string }[] = [
  { id: 'storage', label: 'Storage' },
  { id: 'logs', label: 'Logs' },
];

/** The `tab` parameter when it names a tab, else Logs under /logs, else Storage. */
export function initialTab(pathname: string, search: string): SystemTab {
  const asked = new URLSearchParams(search).get('tab');
  if (asked === 'storage' || asked === 'logs') return asked;
  return pathname.startsWith('/logs') ? 'logs' : 'storage';
}

export const tabAddress = (tab: SystemTab) => (tab === 'logs' ? '/database?tab=logs' : '/database');
