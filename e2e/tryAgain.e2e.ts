import type { Locator, Page } from '@playwright/test';
import { expect, failReadsMade, holdClock, test } from './fixtures.ts';

// Every read of a page failing for a while (a backend answering errors after its
// retries), then answering again: one "Try again" reads again every read that
// failed, the page's and the frame's, and those that wait on them follow, so the
// page comes back whole from one press.

const ROUTES: Array<{ path: string; whole: (page: Page) => Locator }> = [
  { path: '/', whole: (page) => page.getByTestId('applied-today') },
  { path: '/platforms', whole: (page) => page.getByRole('button', { name: 'Start Dice' }) },
  { path: '/quickstart', whole: (page) => page.getByRole('img', { name: /of 4 steps done/ }) },
];

const marked = (page: Page, ...states: string[]) => page.locator(states.map((s) => `[data-read-state="${s}"]`).join(', '));

test('every read failing: one Try again brings the page back whole once the backend answers', async ({ openApp, standin, page: tab }) => {
  await tab.clock.install();
  const page = await openApp({ waitForShell: true });
  for (const route of ROUTES) {
    await test.step(route.path, async () => {
      // The route's reads: the GET calls it makes when every one answers.
      await standin.control('reset', {});
      await page.goto(route.path);
      await expect(route.whole(page)).toBeVisible();
      await expect(marked(page, 'loading', 'failed', 'unread')).toHaveCount(0);

      // 500 each time: every read fails after the client's retries.
      await failReadsMade(standin, 'The store is locked');
      await page.goto(route.path);
      await expect(marked(page, 'failed').first()).toBeVisible();
      await expect(marked(page, 'loading')).toHaveCount(0);

      // No poll or retry answers before the press: the backend answering again would mend the page by itself.
      await holdClock(page);
      await standin.control('reset', {});
      await marked(page, 'failed').getByRole('button', { name: 'Try again' }).first().click();
      await page.clock.resume();
      await expect(route.whole(page)).toBeVisible();
      await expect(marked(page, 'loading', 'failed', 'unread')).toHaveCount(0);
    });
  }
});
