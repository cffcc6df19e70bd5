// Demo data of the boards' logs: what a run writes, in the backend's mixed level spellings.

const MESSAGES = [
  ['info', 'Searching for "{title}" near Remote'],
  ['INFO', 'Found 24 new postings; 6 match the filters'],
  ['info', '✓ Applied to {title} at {company}'],
  ['warning', 'Slow response from the apply form (8.2 s)'],
  ['WARN', '⚠ CAPTCHA shown on the sign-in check; waiting for it to clear'],
  ['info', 'Skipped {company}: matches a never-apply rule'],
  ['error', '✗ Could not submit {title}: the form asked for a salary range'],
  ['debug', 'Selector #apply-button-primary resolved in 41 ms'],
  ['info', 'Filled 14 form fields from the profile'],
  ['ERROR', 'Timeout waiting for .jobs-apply-form after 30 s'],
];
const TITLES = ['Backend Engineer', 'Platform Engineer', 'Data Engineer', 'Site Reliability Engineer'];
const COMPANIES = ['Northwind Labs', 'Blue Harbor', 'Lumen Works', 'Cobalt Systems'];

/** The n-th line a board writes, at a time. */
export function logEntry(slug, n, time = new Date()) {
  const [level, template] = MESSAGES[n % MESSAGES.length];
  const message = template
    .replace('{title}', TITLES[n % TITLES.length])
    .replace('{company}', COMPANIES[(n >> 1) % COMPANIES.length]);
  return { timestamp: time.toISOString(), level, message, platform: slug };
}

/** Each board's recent lines: one every 40 s over the last hour and a half. */
export function createLogs(boards) {
  const now = Date.now();
  const logs = { entries: {}, written: {}, rate: {} };
  for (const slug of boards) {
    const count = slug === 'linkedin' || slug === 'indeed' ? 135 : 0;
    logs.entries[slug] = Array.from({ length: count }, (_, i) => logEntry(slug, i, new Date(now - (count - i) * 40_000)));
    logs.written[slug] = count;
  }
  return logs;
}

/** What the sanitized export leaves out: element selectors and the CAPTCHA vendor. */
export const sanitize = (text) => text.replace(/[#.][a-z][\w-]*/gi, '[selector]').replace(/CAPTCHA/g, 'challenge');
