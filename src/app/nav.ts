export type NavIcon =
  | 'dashboard'
  | 'activity'
  | 'pipeline'
  | 'scheduling'
  | 'background'
  | 'assistant'
  | 'generators'
  | 'settings'
  | 'system';

export interface NavItem {
  label: string;
  path: string;
  related: string[];
  icon: NavIcon;
  tour?: string;
}

export interface NavSection {
  title: string;
  items: NavItem[];
}

export const NAV_SECTIONS: NavSection[] = [
  {
    title: 'Workspace',
    items: [
      { label: 'Dashboard', path: '/', related: ['/platforms', '/rules'], icon: 'dashboard' },
      { label: 'Activity', path: '/analytics', related: ['/jobs', '/risk'], icon: 'activity' },
      { label: 'Pipeline', path: '/pipeline', related: [], icon: 'pipeline' },
      { label: 'Scheduling', path: '/scheduling', related: [], icon: 'scheduling' },
    ],
  },
  {
    title: 'You',
    items: [
      {
        label: 'Your background',
        path: '/background',
        related: ['/profile', '/resume', '/experience', '/skills', '/education', '/preferences', '/qa/library'],
        icon: 'background',
        tour: 'sidebar-background',
      },
    ],
  },
  {
    title: 'AI',
    items: [
      { label: 'Assistant', path: '/assistant', related: ['/qa', '/qa/ai-cache', '/qa/manual'], icon: 'assistant' },
      {
        label: 'Generators',
        path: '/generators',
        related: ['/cover-letter', '/email', '/settings/ai-voice'],
        icon: 'generators',
      },
    ],
  },
  {
    title: 'System',
    items: [
      { label: 'Settings', path: '/settings', related: [], icon: 'settings', tour: 'sidebar-settings' },
      { label: 'System', path: '/database', related: ['/logs'], icon: 'system' },
    ],
  },
];

function within(pathname: string, base: string): boolean {
  return pathname === base || pathname.startsWith(`${base}/`);
}

/** The longest of the item's paths that the pathname lies in, or -1 for none. */
function matchLength(item: NavItem, pathname: string): number {
  const own = item.path === '/' ? pathname === '/' : within(pathname, item.path);
  return Math.max(own ? item.path.length : -1, ...item.related.map((r) => (within(pathname, r) ? r.length : -1)));
}

/**
 * The item the page is, or none: of the items whose path or related path the
 * pathname lies in ("/" only itself, every other path what lies beneath it too),
 * the one that matches most closely.
 */
export function currentItem(pathname: string): NavItem | null {
  let best: NavItem | null = null;
  let bestLength = -1;
  for (const item of NAV_SECTIONS.flatMap((s) => s.items)) {
    const length = matchLength(item, pathname);
    if (length > bestLength) [best, bestLength] = [item, length];
  }
  return best;
}
