// The browser-required banner's rule: shown on the dashboard, a board's sign-in
// page, the quick-start page and the walkthrough's sign-in step.
import { readSession, writeSession } from '../stores/storage';

export const BROWSER_BANNER_DISMISSED_KEY = 'chrome-required-banner-dismissed';
export const CHROME_DOWNLOAD_URL = 'https://www.google.com/chrome/';

/** Only an explicit `available: false` shows it; the hint when it is a non-blank text. */
export function browserBanner(check: unknown, dismissed: boolean): { hint: string | null } | null {
  if (dismissed || !check || typeof check !== 'object') return null;
  const { available, hint } = check as { available?: unknown; hint?: unknown };
  if (available !== false) return null;
  return { hint: typeof hint === 'string' && hint.trim() ? hint.trim() : null };
}

export const browserBannerDismissed = () => readSession(BROWSER_BANNER_DISMISSED_KEY) === '1';
export const dismissBrowserBanner = () => writeSession(BROWSER_BANNER_DISMISSED_KEY, '1');
