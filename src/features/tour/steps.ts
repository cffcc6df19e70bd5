// The guided tour's six steps. A target is the element with that `data-tour`.
export interface TourStep {
  id: string;
  title: string;
  body: string;
  target: string | null;
  route: string;
  /** Query text for the route, with its "?". */
  search: string;
  button: string;
}

export const TOUR_STEPS: readonly TourStep[] = [
  {
    id: 'welcome',
    title: 'The lay of the land.',
    body: 'Welcome. Six short steps. Skip whenever.',
    target: null,
    route: '/',
    search: '',
    button: 'Continue',
  },
  {
    id: 'sidebar',
    title: 'Your sidebar.',
    body: 'Every page lives here. Workspace up top, You and AI in the middle, System at the bottom.',
    target: 'sidebar-nav',
    route: '/',
    search: '',
    button: 'Continue',
  },
  {
    id: 'profile',
    title: 'Tell us who you are.',
    body: 'Profile, resume, work history. The bot reuses these on every application.',
    target: 'sidebar-background',
    route: '/background',
    search: '',
    button: 'Take me there',
  },
  {
    id: 'platforms',
    title: 'Pick a platform.',
    body: 'Sign in once; the bot remembers.',
    target: 'dashboard-platforms',
    route: '/',
    search: '',
    button: 'Take me there',
  },
  {
    id: 'filters',
    title: 'Tune the filters.',
    body: 'Job titles, locations, salary range. Tell the bot which roles count.',
    target: 'sidebar-settings',
    route: '/settings',
    search: '?tab=settings',
    button: 'Take me there',
  },
  {
    id: 'start',
    title: 'Send the bot.',
    body: "When you're ready, hit Start all on the Dashboard. Watch the count climb.",
    target: 'dashboard-start-all',
    route: '/',
    search: '',
    button: 'Finish',
  },
];

export const targetSelector = (target: string): string => `[data-tour="${target}"]`;

/** "01 / 06". */
export const stepCounter = (index: number, count: number): string =>
  `${String(index + 1).padStart(2, '0')} / ${String(count).padStart(2, '0')}`;
