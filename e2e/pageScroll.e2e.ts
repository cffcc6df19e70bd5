import type { Locator, Page } from '@playwright/test';
import { expect, test } from './fixtures.ts';

// The page area scrolls, not the window.
const area = (page: Page) => page.locator('main.app-main');
const offset = (page: Page) => area(page).evaluate((el) => el.scrollTop);

/** Scrolls the page area to `top` (its end when none), again while the page is still growing; resolves to where it stopped. */
async function scrollTo(page: Page, top?: number): Promise<number> {
  await expect(async () => {
    const at = await area(page).evaluate((el, to) => {
      el.scrollTo({ top: to ?? el.scrollHeight, behavior: 'instant' });
      return el.scrollTop;
    }, top);
    if (top === undefined) expect(at).toBeGreaterThan(200);
    else expect(at).toBe(top);
  }).toPass();
  return offset(page);
}

const WAYS: ReadonlyArray<{
  way: string;
  from: string;
  fromDrawn: (page: Page) => Locator;
  go: (page: Page) => Promise<void>;
  to: RegExp;
  top: (page: Page) => Locator[];
}> = [
  {
    way: 'the sidebar',
    from: '/settings',
    fromDrawn: (page) => page.getByRole('heading', { name: 'Pace & machine load' }),
    go: (page) => page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Scheduling' }).click(),
    to: /\/scheduling$/,
    top: (page) => [page.getByRole('heading', { name: 'Scheduling', level: 1 }), page.getByRole('button', { name: 'Save schedule' })],
  },
  {
    way: 'a link in the page',
    from: '/settings',
    fromDrawn: (page) => page.getByRole('heading', { name: 'Pace & machine load' }),
    go: (page) => page.getByRole('main').getByRole('link', { name: 'Scheduling', exact: true }).click(),
    to: /\/scheduling$/,
    top: (page) => [page.getByRole('heading', { name: 'Scheduling', level: 1 }), page.getByRole('button', { name: 'Save schedule' })],
  },
  {
    way: 'the palette',
    from: '/settings',
    fromDrawn: (page) => page.getByRole('heading', { name: 'Pace & machine load' }),
    go: async (page) => {
      await page.keyboard.press('Control+k');
      // Keys typed before the palette's search has the focus go nowhere.
      await expect(page.getByRole('combobox', { name: 'Search pages and commands' })).toBeFocused();
      await page.keyboard.type('your background');
      await expect(page.getByRole('dialog', { name: 'Command palette' }).getByRole('option', { selected: true })).toHaveText('Your background');
      await page.keyboard.press('Enter');
    },
    to: /\/background$/,
    top: (page) => [page.getByRole('tablist', { name: 'Your background' })],
  },
];

for (const { way, from, fromDrawn, go, to, top } of WAYS) {
  test(`a page reached by ${way} opens at its top; Back and Forward return to where the user was`, async ({ openApp }) => {
    const page = await openApp({ path: from, waitForShell: true });
    await expect(fromDrawn(page)).toBeVisible();
    // Every read drawn: a part still loading may stand taller than it ends, and the end would move up.
    await expect(area(page).locator('[data-read-state="loading"]')).toHaveCount(0);
    const left = await scrollTo(page);

    await go(page);
    await expect(page).toHaveURL(to);
    for (const shown of top(page)) await expect(shown).toBeInViewport();
    expect(await offset(page)).toBe(0);
    await scrollTo(page, 120);

    await page.goBack();
    await expect(fromDrawn(page)).toBeAttached();
    await expect.poll(() => offset(page)).toBe(left);

    await page.goForward();
    await expect(page).toHaveURL(to);
    await expect.poll(() => offset(page)).toBe(120);
  });
}

test('a tab chosen within a page leaves the tab bar under the pointer', async ({ openApp }) => {
  const page = await openApp({ path: '/background', waitForShell: true });
  const tabs = page.getByRole('tablist');
  await expect(page.getByText('One section to go:')).toBeVisible();
  // Not so far that the tab bar leaves the view: the tab chosen is brought into view when it takes the focus.
  await scrollTo(page, 20);
  const before = await tabs.boundingBox();

  await tabs.getByRole('tab', { name: 'Preferences' }).click();
  await expect(page.getByText('All required questions answered')).toBeVisible();
  expect(await offset(page)).toBe(20);
  expect(await tabs.boundingBox()).toEqual(before);
});
