import type { Page } from '@playwright/test';
import { AGREEMENT_VERSION, expect, nextFrames, storageValue, test } from './fixtures.ts';

/** A user who accepted the agreement but has not seen the tour. */
const NEW_USER = { 'eula.acceptedVersion': AGREEMENT_VERSION, 'eula.acceptedAt': '2026-05-10T09:00:00.000Z' };
const COMPLETED = 'corvane.tutorial.completed.v1';
const DISMISSED = 'corvane.tutorial.dismissed.v1';

const card = (page: Page) => page.getByTestId('tour-card');
const tourDialog = (page: Page) => page.getByRole('dialog', { name: /\.$/ });

async function expectStep(page: Page, counter: string, title: string, path: string) {
  await expect(card(page).getByRole('heading', { name: title })).toBeVisible();
  await expect(card(page)).toContainText(counter);
  await expect(page).toHaveURL((url) => url.pathname === path);
}

/** Stops the page's clock a few seconds ahead (a margin the test's own steps cannot use up). */
async function holdTime(page: Page): Promise<void> {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 5000);
}

test('six steps, each on its route with its target left open, and "Finish" completes the tour', async ({
  page,
  openApp,
  checkA11y,
  screenshots,
}) => {
  await openApp({ storage: NEW_USER, path: '/pipeline', waitForShell: true });

  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  await expect(card(page)).toContainText('Welcome. Six short steps. Skip whenever.');
  await expect(card(page).getByRole('button', { name: 'Back' })).toHaveCount(0);
  await expect(card(page).getByRole('button', { name: 'Continue' })).toBeFocused();
  await checkA11y();
  await screenshots('tour-1-welcome');
  await page.keyboard.press('Enter');

  await expectStep(page, '02 / 06', 'Your sidebar.', '/');
  await expect(card(page).getByRole('button', { name: 'Continue' })).toBeFocused();
  // The card keeps the keyboard: Tab and Shift+Tab cycle through its buttons.
  const focused = async () => page.evaluate(() => document.activeElement?.textContent);
  const seen: (string | null | undefined)[] = [];
  for (let i = 0; i < 3; i++) {
    await page.keyboard.press('Tab');
    seen.push(await focused());
  }
  expect(seen).toEqual(['Skip tour', 'Back', 'Continue']);
  await page.keyboard.press('Shift+Tab');
  expect(await focused()).toBe('Back');
  // The card comes to rest right of the sidebar (it slides there), the cut-out around it.
  const nav = (await page.locator('[data-tour="sidebar-nav"]').boundingBox())!;
  await expect.poll(async () => (await card(page).boundingBox())?.x).toBeCloseTo(nav.x + nav.width + 12, 0);
  await checkA11y();
  await screenshots('tour-2-sidebar');
  await card(page).getByRole('button', { name: 'Back' }).click();
  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  await card(page).getByRole('button', { name: 'Continue' }).click();
  await card(page).getByRole('button', { name: 'Continue' }).click();

  await expectStep(page, '03 / 06', 'Tell us who you are.', '/background');
  await screenshots('tour-3-profile');
  await card(page).getByRole('button', { name: 'Take me there' }).click();

  await expectStep(page, '04 / 06', 'Pick a platform.', '/');
  // The board cards, further down the dashboard, are brought into view with the whole card beside them.
  await expect(page.locator('[data-tour="dashboard-platforms"]')).toBeInViewport();
  await expect(card(page)).toBeInViewport({ ratio: 1 });
  await screenshots('tour-4-platforms');
  await card(page).getByRole('button', { name: 'Take me there' }).click();

  await expectStep(page, '05 / 06', 'Tune the filters.', '/settings');
  await expect(page).toHaveURL((url) => url.search === '?tab=settings');
  await screenshots('tour-5-filters');
  await card(page).getByRole('button', { name: 'Take me there' }).click();

  await expectStep(page, '06 / 06', 'Send the bot.', '/');
  await screenshots('tour-6-start');
  await card(page).getByRole('button', { name: 'Finish' }).click();

  await expect(card(page)).toHaveCount(0);
  expect(await storageValue(page, COMPLETED)).toBe('true');
  expect(await storageValue(page, DISMISSED)).toBeNull();
});

test('a step whose target is missing moves on by itself after 1.7 s', async ({ page, openApp }) => {
  const warnings: string[] = [];
  page.on('console', (m) => m.type() === 'warning' && warnings.push(m.text()));
  await page.clock.install();
  // With the "You" section closed, "Your background" is not on screen.
  await openApp({ storage: { ...NEW_USER, 'sidebar.expanded.You': 'false' }, waitForShell: true });
  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  await holdTime(page);
  await card(page).getByRole('button', { name: 'Continue' }).click();
  await card(page).getByRole('button', { name: 'Continue' }).click();
  await expectStep(page, '03 / 06', 'Tell us who you are.', '/background');

  await page.clock.runFor(1650);
  await expect(card(page)).toContainText('03 / 06');
  await page.clock.runFor(100);
  await expect(card(page)).toContainText('04 / 06');
  expect(warnings).toContain('[tour] target not found for step "profile" ([data-tour="sidebar-background"]); advancing');
});

test('Escape ends the tour for good; "Take a tour" starts it again', async ({ page, openApp }) => {
  await page.clock.install();
  await openApp({ storage: NEW_USER, waitForShell: true });
  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  await page.keyboard.press('Escape');
  await expect(card(page)).toHaveCount(0);
  expect(await storageValue(page, DISMISSED)).toBe('true');
  // The tour opened by itself: the keyboard goes on to the page, not to nowhere.
  await expect(page.locator('main')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(page.locator('main :focus')).toHaveCount(1);

  const settled = Promise.all([
    page.waitForResponse((r) => r.url().includes('/api/user-profile/completeness')),
    page.waitForResponse((r) => r.url().includes('/api/jobs/analytics')),
  ]);
  await page.reload();
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  await settled;
  // Well past the moment the tour would start.
  for (let i = 0; i < 4; i++) {
    await page.clock.fastForward(700);
    await nextFrames(page);
  }
  await expect(card(page)).toHaveCount(0);

  await page.getByRole('button', { name: 'Take a tour' }).click();
  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  expect(await storageValue(page, DISMISSED)).toBeNull();
});

test('going elsewhere during a step pauses the tour without remembering anything', async ({ page, openApp }) => {
  await page.clock.install();
  await openApp({ storage: NEW_USER, waitForShell: true });
  await expectStep(page, '01 / 06', 'The lay of the land.', '/');
  await card(page).getByRole('button', { name: 'Continue' }).click();
  await expectStep(page, '02 / 06', 'Your sidebar.', '/');
  // The sidebar is the step's target: its links take clicks through the cut-out.
  await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Pipeline' }).click();
  await expect(page).toHaveURL((url) => url.pathname === '/pipeline');
  await expect(tourDialog(page)).toHaveCount(0);
  expect([await storageValue(page, COMPLETED), await storageValue(page, DISMISSED)]).toEqual([null, null]);
});
