import type { NavIcon } from './nav';

const PATHS: Record<NavIcon | 'quickstart' | 'tour' | 'collapse' | 'expand', string> = {
  dashboard: 'M4 4h7v7H4zM13 4h7v4h-7zM13 10h7v10h-7zM4 13h7v7H4z',
  activity: 'M3 20h18M6 16v-5M11 16V6M16 16v-8M21 16v-3',
  pipeline: 'M4 6h16l-5 6v6l-6 2v-8z',
  scheduling: 'M4 6h16v14H4zM4 10h16M8 3v5M16 3v5',
  background: 'M12 12a4 4 0 1 0 0-8 4 4 0 0 0 0 8zM4 21c1-4 4.5-6 8-6s7 2 8 6',
  assistant: 'M4 5h16v11H9l-5 4zM8 10h.01M12 10h.01M16 10h.01',
  generators: 'M4 20l4-1 11-11-3-3L5 16zM14 7l3 3',
  settings: 'M4 7h10M18 7h2M4 17h4M12 17h8M14 5v4M8 15v4',
  system: 'M4 5h16v10H4zM9 19h6M12 15v4',
  quickstart: 'M5 12l4 4L19 6',
  tour: 'M12 3l2.5 6.5L21 12l-6.5 2.5L12 21l-2.5-6.5L3 12l6.5-2.5z',
  collapse: 'M15 6l-6 6 6 6',
  expand: 'M9 6l6 6-6 6',
};

export function Icon({ name }: { name: keyof typeof PATHS }) {
  return (
    <svg className="nav-icon" viewBox="0 0 24 24" width="18" height="18" aria-hidden="true">
      <path d={PATHS[name]} fill="none" stroke="currentColor" strokeWidth="1.7" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}
