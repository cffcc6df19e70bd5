import { expect, test } from './fixtures.ts';

test('look', async ({ openApp, screenshots, page }) => {
  await openApp({ path: '/settings', waitForShell: true });
  await expect(page.getByRole('heading', { name: 'Settings', exact: true })).toBeVisible();
  await screenshots('scratch-1');
  const nav = page.getByRole('navigation', { name: 'On this page' });
  for (const [i, name] of ['Job replies', 'Pace & load', 'When sites block you', 'AI answers', 'Privacy', 'This app'].entries()) {
    await nav.getByRole('button', { name }).click();
    await page.waitForTimeout(800);
    await screenshots(`scratch-${i + 2}`);
  }
});
