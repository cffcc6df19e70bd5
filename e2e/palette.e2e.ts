import type { Page } from '@playwright/test';
import { expect, holdClock, storageValue, test, type Standin } from './fixtures.ts';

const palette = (page: Page) => page.getByRole('dialog', { name: 'Command palette' });
const search = (page: Page) => page.getByRole('combobox', { name: 'Search pages and commands' });

/** Opens the palette with the keyboard, types, and picks the top entry once it is the one meant. */
async function runCommand(page: Page, text: string, shortcut = 'Control+k') {
  await page.keyboard.press(shortcut);
  await expect(search(page)).toBeFocused();
  await page.keyboard.type(text);
  await expect(palette(page).getByRole('option', { selected: true })).toHaveText(new RegExp(`^${text}`, 'i'));
  await page.keyboard.press('Enter');
  await expect(palette(page)).toHaveCount(0);
}

const posted = async (standin: Standin) =>
  (await standin.requests()).filter((r) => r.method === 'POST' && r.path.startsWith('/api/jobs/')).map((r) => r.path);

test('by keyboard alone: open, filter, move, go, and close with focus back where it was', async ({
  openApp,
  checkA11y,
  screenshots,
}) => {
  const page = await openApp({ waitForShell: true });
  const tour = page.getByRole('button', { name: 'Take a tour' });
  await tour.focus();

  await page.keyboard.press('Control+k');
  await expect(palette(page)).toBeVisible();
  await expect(search(page)).toHaveAttribute('placeholder', 'Jump to a page or run a command…');
  for (const group of ['Navigation', 'Platforms', 'Global']) {
    await expect(palette(page).getByRole('group', { name: group })).toBeVisible();
  }
  await expect(palette(page).getByRole('group', { name: 'Platforms' }).getByRole('option')).toHaveCount(28);
  // Tab has nowhere to go but the search field.
  await page.keyboard.press('Tab');
  await expect(search(page)).toBeFocused();
  await checkA11y();
  await screenshots('palette');

  await page.keyboard.type('zzqx');
  await expect(palette(page)).toContainText('Nothing matches. Try another word.');
  await page.keyboard.press('Escape');
  await expect(palette(page)).toHaveCount(0);
  await expect(tour).toBeFocused();

  // Ctrl+P too; arrows move through the ranked entries.
  await page.keyboard.press('Control+p');
  await page.keyboard.type('logs');
  await expect(palette(page).getByRole('option', { selected: true })).toHaveText('System logs');
  await page.keyboard.press('ArrowDown');
  await expect(palette(page).getByRole('option', { selected: true })).toHaveText('Open Indeed logs');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL((url) => url.pathname === '/database' && url.search === '?tab=logs');

  await runCommand(page, 'pipeline');
  await expect(page).toHaveURL((url) => url.pathname === '/pipeline');

  await runCommand(page, 'toggle theme');
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
  expect(await storageValue(page, 'theme-preference')).toBe('dark');
});

test('with the board list unread, the palette says its platform commands could not be loaded, and Try again brings them', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
  page: tab,
}) => {
  await tab.clock.install();
  await standin.script({ path: '/api/jobs/status', method: 'GET', status: 409, detail: 'The store is locked', count: -1 });
  const page = await openApp({ waitForShell: true });
  await page.keyboard.press('Control+k');
  const failure = palette(page).getByRole('alert');
  await expect(failure).toContainText("Couldn't load the platform commands: The store is locked");
  await expect(palette(page).getByRole('group', { name: 'Platforms' })).toHaveCount(0);
  await expect(palette(page).getByRole('option', { name: 'Start all platforms' })).toHaveCount(0);
  await expect(palette(page).getByRole('group', { name: 'Navigation' })).toBeVisible();
  await checkA11y();
  await screenshots('palette-platforms-failed');

  // The frame's poll of the board list does not answer before the press.
  await holdClock(page);
  await standin.control('reset', {});
  await failure.getByRole('button', { name: 'Try again' }).click();
  await page.clock.resume();
  await expect(palette(page).getByRole('group', { name: 'Platforms' }).getByRole('option')).toHaveCount(28);
  await expect(palette(page).getByRole('option', { name: 'Start all platforms' })).toBeVisible();
  await expect(failure).toHaveCount(0);
});

test('a board\'s commands: start, pause and stop with its question', async ({ openApp, standin }) => {
  const page = await openApp({ waitForShell: true });
  await runCommand(page, 'start dice');
  await expect(page.getByText('Dice started.', { exact: true })).toBeVisible();
  await runCommand(page, 'pause dice');
  await expect(page.getByText('Dice paused.', { exact: true })).toBeVisible();
  await runCommand(page, 'pause dice');
  await expect(page.getByText("Couldn't pause Dice: Dice is not running", { exact: true })).toBeVisible();

  await runCommand(page, 'stop dice');
  const question = page.getByRole('alertdialog', { name: 'Stop Dice?' });
  await expect(question).toBeVisible();
  await page.keyboard.press('Tab');
  await expect(question.getByRole('button', { name: 'Stop' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByText('Dice stopped.', { exact: true })).toBeVisible();
  expect(await posted(standin)).toEqual(['/api/jobs/dice', '/api/jobs/dice/pause', '/api/jobs/dice/pause', '/api/jobs/dice/stop']);
});

test('"Start all platforms" reports the starts that failed', async ({ openApp, standin }) => {
  const page = await openApp({ waitForShell: true });
  await runCommand(page, 'start all');
  // Two boards are not signed in, and at most three run at once.
  await expect(page.getByText('Started 3, but 4 failed.', { exact: true })).toBeVisible();
  await runCommand(page, 'stop all');
  await expect(page.getByRole('alertdialog', { name: 'Stop all 3 platforms?' })).toBeVisible();
  await page.getByRole('button', { name: 'Keep running' }).click();
  expect((await posted(standin)).filter((p) => p.endsWith('/stop'))).toEqual([]);
});

const stopAll = [
  [{ dice: { status: 'running' }, linkedin: { status: 'running' } }, 'Stop all 2 platforms?', 'Stopped 2 platforms.'],
  [{ dice: { status: 'running' } }, 'Stop Dice?', 'Stopped 1 platform.'],
] as const;

for (const [boards, title, done] of stopAll) {
  test(`"Stop all platforms" asks "${title}" first`, async ({ openApp, standin }) => {
    await standin.setState({ boards });
    const page = await openApp({ waitForShell: true });
    await runCommand(page, 'stop all');
    const question = page.getByRole('alertdialog', { name: title });
    await expect(question).toContainText('Stopping ends every running session — any in-progress application is abandoned.');
    await question.getByRole('button', { name: 'Stop all' }).click();
    await expect(page.getByText(done, { exact: true })).toBeVisible();
  });
}

test('"Stop all platforms" with nothing running says so', async ({ openApp }) => {
  const page = await openApp({ waitForShell: true });
  await runCommand(page, 'stop all');
  await expect(page.getByText('Nothing running to stop.', { exact: true })).toBeVisible();
});
