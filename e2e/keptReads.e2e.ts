import type { Locator, Page, Request } from '@playwright/test';
import { expect, failReadsMade, nextFrames, test } from './fixtures.ts';

// A backend whose store is locked: every read answers 500 for a while, through the
// client's retries. What each page showed stays, as last read, and says so: what
// could not be refreshed, since when, why, and "Try again". Polls re-read on their
// own clocks, a visit elsewhere and back re-reads the page's lists. Once the backend
// answers again, a poll that answers reads every failed read again, and the marks
// go with no press.

const kept = (scope: Page | Locator) => scope.locator('[data-read-state="kept"]');

/**
 * Waits until none of the page's backend calls is open. A jump of the clock times
 * out a call still on its way: the jumps wait for this, or a busy machine would
 * see a timeout in place of the backend's answer.
 */
function backendCalls(page: Page): { quiet(): Promise<void> } {
  const open = new Set<Request>();
  page.on('request', (r) => {
    if (/^\/(api|ws)\//.test(new URL(r.url()).pathname)) open.add(r);
  });
  page.on('requestfinished', (r) => open.delete(r));
  page.on('requestfailed', (r) => open.delete(r));
  return {
    async quiet() {
      // A retry starts a moment after its failure: quiet for a few frames running.
      for (let still = 0; still < 3; still = open.size === 0 ? still + 1 : 0) await nextFrames(page);
    },
  };
}
const REASON = 'The store is locked';

interface Route {
  path: string;
  /** Stands once the page is drawn whole. */
  whole: (page: Page) => Locator;
  /** The parts that must carry the mark after half a minute of failing reads. */
  marked: (page: Page) => Locator[];
  /** Marked once the page's own minute polls failed too. */
  later?: (page: Page) => Locator[];
  /** Re-reads what no poll re-reads, as a user would: a visit elsewhere and back. */
  revisit?: boolean;
  /** Pictured in both themes, with its mark: the window, or one element of it. */
  picture?: { name: string; element?: (page: Page) => Locator };
}

const ROUTES: Route[] = [
  {
    path: '/',
    whole: (page) => page.getByTestId('applied-today'),
    // The sessions' poll fails first: every card and count standing on it says so.
    marked: (page) => [
      page.getByTestId('board-card-dice').getByTestId('card-status'),
      page.getByTestId('platforms-meta'),
      page.getByRole('region', { name: 'Platforms' }),
    ],
    // The totals and the days re-read every minute.
    later: (page) => [page.locator('.dashboard > [data-read-state="kept"]').filter({ hasText: 'your application totals' })],
    picture: { name: 'kept-dashboard-platforms', element: (page) => page.locator('[data-tour="dashboard-platforms"]') },
  },
  {
    path: '/platforms',
    whole: (page) => page.getByRole('button', { name: 'Start Dice' }),
    marked: (page) => [page.getByTestId('platform-row-dice'), page.locator('.platforms-summary')],
    picture: { name: 'kept-platforms' },
  },
  {
    path: '/pipeline',
    whole: (page) => page.getByTitle('Jump to Applied'),
    marked: (page) => [page.locator('.pipeline-page')],
    revisit: true,
  },
  {
    path: '/analytics?tab=jobs',
    whole: (page) => page.getByText(/\d+ of \d+ applications/),
    marked: (page) => [page.locator('.jobs-tab')],
    revisit: true,
  },
];

test('reads failing for half a minute: each page keeps what it showed, marked, until the backend answers again', async ({
  openApp,
  standin,
  page: tab,
  checkA11y,
  screenshots,
}) => {
  test.setTimeout(600_000);
  await tab.clock.install();
  const calls = backendCalls(tab);
  const page = await openApp({ waitForShell: true });
  for (const route of ROUTES) {
    await test.step(route.path, async () => {
      await standin.control('reset', {});
      await page.goto(route.path);
      await expect(route.whole(page)).toBeVisible();
      await expect(kept(page)).toHaveCount(0);

      // The frame's reads go after the page's own: every read made, then every one fails.
      await calls.quiet();
      await failReadsMade(standin, REASON);
      if (route.revisit) {
        await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Dashboard' }).click();
        await expect(page).toHaveURL(/\/$/);
        await page.goBack();
        await expect(route.whole(page)).toBeVisible();
      }
      await calls.quiet();
      await page.clock.fastForward('00:30');
      for (const part of route.marked(page)) {
        await expect(kept(part).first()).toBeVisible();
        await expect(kept(part).first()).toContainText(/as of \d{1,2}:\d{2}/);
      }
      // The reason and "Try again" are one look away: in the notes, and on a tag's hover and for screen readers.
      await expect(kept(page).filter({ hasText: REASON }).first()).toBeAttached();
      await expect(kept(page).getByRole('button', { name: 'Try again' }).first()).toBeVisible();
      // What the page showed stays (the read sweep checks it part by part).
      await expect(route.whole(page)).toBeVisible();
      if (route.later) {
        await calls.quiet();
        await page.clock.fastForward('00:30');
        for (const part of route.later(page)) await expect(part).toBeVisible();
      }
      if (route.picture) {
        const element = route.picture.element?.(page);
        await element?.scrollIntoViewIfNeeded();
        await screenshots(route.picture.name, { element });
        await checkA11y();
      }

      // The backend answers again: the next poll that answers reads every failed read again.
      await standin.control('reset', {});
      await calls.quiet();
      await page.clock.fastForward('00:30');
      await expect(kept(page)).toHaveCount(0);
      await expect(route.whole(page)).toBeVisible();
    });
  }
});

test('a status kept from an earlier read says it may be out of date, and its Start still goes to the backend', async ({
  openApp,
  standin,
  page: tab,
}) => {
  await standin.setState({ boardConfig: { limits: { dice: { risk_warning_acknowledged: true } } } });
  await tab.clock.install();
  const calls = backendCalls(tab);
  const page = await openApp({ path: '/platforms', waitForShell: true });
  const start = page.getByRole('button', { name: 'Start Dice' });
  await expect(start).toBeEnabled();
  await standin.script({ path: '/api/system/signin-needed', method: 'GET', status: 500, detail: REASON, count: -1 });
  await calls.quiet();
  await page.clock.fastForward('00:30');
  const row = page.getByTestId('platform-row-dice');
  await expect(kept(row)).toContainText('may be out of date');
  await expect(start).toHaveAttribute('title', "May be out of date: couldn't refresh your sign-ins");
  // The backend decides: its answer to the start is what the user hears.
  await standin.script({ path: '/api/jobs/dice', method: 'POST', status: 409, detail: 'Dice needs a new sign-in', count: 1 });
  await start.click();
  await expect.poll(async () => (await standin.requests()).some((r) => r.method === 'POST' && r.path === '/api/jobs/dice')).toBe(true);
});
