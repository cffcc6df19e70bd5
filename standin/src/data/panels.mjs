// Demo data of the dashboard's panels and banners: applications that failed for
// missing information, the browser check, browser capacity and bot checks.

const HOUR = 3600_000;
const at = (msAgo) => new Date(Date.now() - msAgo).toISOString();

export function createMissingInfo() {
  return {
    // A number answers every lookup with it (the end-of-run toast's tests); null sums the items.
    total: null,
    items: [
      {
        key: 'desired_salary_range',
        label: 'Desired salary range',
        fix_where: 'Your background → Preferences',
        fix_tab: 'preferences',
        retryable: true,
        count: 3,
        platforms: ['linkedin', 'indeed'],
        examples: [
          { title: 'Backend Engineer', company: 'Northwind Labs', platform: 'linkedin', url: 'https://jobs.example.com/linkedin/981' },
          { title: 'Platform Engineer', company: 'Blue Harbor', platform: 'indeed', url: 'https://jobs.example.com/indeed/1204' },
        ],
        last_seen: at(2 * HOUR),
      },
      {
        key: 'security_clearance_level',
        label: 'Security clearance level',
        fix_where: 'Your background → Preferences',
        fix_tab: 'preferences',
        retryable: true,
        count: 1,
        platforms: ['dice'],
        examples: [{ title: 'Site Reliability Engineer', company: 'Cobalt Systems', platform: 'dice', url: 'https://jobs.example.com/dice/77' }],
        last_seen: at(26 * HOUR),
      },
    ],
    profile_gaps: [
      {
        key: 'portfolio_url',
        label: 'Portfolio link',
        why: 'Design and front-end forms often require one.',
        fix_where: 'Your background → Profile',
        fix_tab: 'profile',
      },
    ],
  };
}

export function createMachine() {
  return {
    browserCheck: { available: true, hint: '' },
    capacity: { max_contexts: 3, tier_cap: 3, effective_cap: 3, limited_by: 'tier', available_gb: 9.6 },
    proxyNeeded: [],
  };
}
