// A window used for a while: every page visited once leaves its style sheet
// loaded for the rest of the window's life. With all of them loaded, each page
// must still read in both themes. The page tests each open one page in a fresh
// window and cannot see a sheet that reaches another page.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures.ts';

/** Every page and tab, with a text it shows once drawn (Experience stands for the card-list tabs, which share one page). */
const PAGES: ReadonlyArray<readonly [path: string, shows: string]> = [
  ['/', 'Last 14 days'],
  ['/platforms', 'Sign in, configure, and run each job site from one place.'],
  ['/platforms/linkedin/config', 'LinkedIn filters'],
  ['/platforms/dice/auth', 'Dice sign-in'],
  ['/platforms/linkedin/logs', 'Just this platform. Second-by-second.'],
  ['/scheduling', 'Set when each platform should wake up and start applying.'],
  ['/quickstart', 'Four steps, and the bot goes to work.'],
  ['/setup', 'Exit setup'],
  ['/analytics', 'Job application metrics and trends'],
  ['/analytics?tab=jobs', 'Every application the bot has made.'],
  ['/analytics?tab=risk', 'Applications per day (last 7 days)'],
  ['/pipeline', 'Not moving forward'],
  ['/background', 'One section to go:'],
  ['/background?tab=resume', 'jordan-avery-general.pdf'],
  ['/background?tab=experience', 'Senior Software Engineer'],
  ['/background?tab=skills', 'Your skills (6)'],
  ['/background?tab=preferences', 'All required questions answered'],
  ['/background?tab=answers', 'Pre-answer the questions job applications keep asking.'],
  ['/rules', 'Skip staffing agencies'],
  ['/assistant', 'Where these come from'],
  ['/assistant?tab=review', 'The AI looks over what the bot typed into forms'],
  ['/assistant?tab=helper', "Applying somewhere the bot can't reach?"],
  ['/generators', 'Draft, reuse, and make small tweaks per application.'],
  ['/generators?tab=email', 'Paste a recruiter email and get a ready-to-send reply in your voice.'],
  ['/settings/ai-voice', "Feed the model 3–5 things you've written."],
  ['/settings', 'Pace & machine load'],
  ['/database', 'Conversations'],
  ['/database?tab=logs', 'System Logs'],
  ['/no/such/page', '/no/such/page'],
];

/** Goes to `path` through the page's router, as a link would: the window keeps every sheet it loaded. */
async function go(page: Page, path: string, shows: string) {
  await page.evaluate((to) => {
    window.history.pushState(null, '', to);
    window.dispatchEvent(new PopStateEvent('popstate'));
  }, path);
  await expect(page.getByText(shows).first()).toBeVisible();
}

test('with every page’s styles loaded, each page reads in both themes', async ({ openApp, checkA11y }) => {
  // Thirty screens, each checked in two themes: a busy two-core machine takes it past the usual limit.
  test.slow();
  const page = await openApp({ waitForShell: true });
  for (const [path, shows] of PAGES) await go(page, path, shows);
  const sheets = await page.evaluate(() => document.styleSheets.length);

  for (const [path, shows] of PAGES) {
    await test.step(path, async () => {
      await go(page, path, shows);
      // The contrast of text on its ground is what another page's sheet can break; the page tests check the rest.
      await checkA11y({ rules: ['color-contrast'] });
    });
  }
  // Still one window: no page was loaded afresh.
  expect(await page.evaluate(() => document.styleSheets.length)).toBe(sheets);
});

test('the danger buttons keep their labels after Activity was shown', async ({ openApp, standin, screenshots }) => {
  await standin.setState({ boards: { indeed: { status: 'running' } } });
  const page = await openApp({ path: '/analytics?tab=jobs', waitForShell: true });
  await expect(page.getByText('Every application the bot has made.')).toBeVisible();

  // Each button with the row it stands in; the clean-up card whole, for its rows' "Clean up".
  const row = 'xpath=..';
  const buttons: ReadonlyArray<readonly [path: string, shows: string, button: string, around: string, picture: string]> = [
    ['/database', 'Conversations', 'Clean all', 'xpath=ancestor::section[1]', 'danger-after-activity-cleanup'],
    ['/database?tab=logs', 'System Logs', 'Clear', row, 'danger-after-activity-system-logs'],
    ['/analytics?tab=jobs', 'Every application the bot has made.', 'Clear expired', row, 'danger-after-activity-jobs'],
    ['/platforms/dice/auth', 'Dice sign-in', 'Sign out', row, 'danger-after-activity-sign-in'],
    ['/', 'Last 14 days', 'Stop Indeed', row, 'danger-after-activity-dashboard'],
  ];
  for (const [path, shows, name, around, picture] of buttons) {
    await go(page, path, shows);
    const button = page.getByRole('button', { name, exact: true });
    await expect(button).toBeVisible();
    const [ink, ground] = await button.evaluate((el) => [getComputedStyle(el).color, getComputedStyle(el).backgroundColor]);
    expect(ink, `${name} on ${path}`).not.toBe(ground);
    await screenshots(picture, { element: button.locator(around) });
  }
});
