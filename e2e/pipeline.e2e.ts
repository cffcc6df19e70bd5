import type { Locator, Page } from '@playwright/test';
import { expect, expectToast, holdCalls, shellCalls, test } from './fixtures.ts';

const column = (page: Page, stage: string) => page.locator(`[data-stage="${stage}"]`);

/** Drags a card with the mouse onto a column. */
async function drag(page: Page, card: Locator, target: Locator): Promise<void> {
  await card.scrollIntoViewIfNeeded();
  const from = (await card.boundingBox())!;
  const to = (await target.boundingBox())!;
  await page.mouse.move(from.x + 20, from.y + 12);
  await page.mouse.down();
  await page.mouse.move(from.x + 40, from.y + 20, { steps: 4 });
  await expect(page.locator('.pipeline-card--overlay')).toBeVisible();
  await page.mouse.move(to.x + to.width / 2, to.y + 80, { steps: 12 });
  // The board may scroll under the pointer while a card is carried: follow the column until it is marked.
  await expect(async () => {
    const now = (await target.boundingBox())!;
    await page.mouse.move(now.x + now.width / 2, now.y + 80, { steps: 2 });
    await expect(target).toHaveClass(/pipeline-column--target/, { timeout: 1000 });
  }).toPass();
  await page.mouse.up();
}

/** Picks a card up by keyboard, carries it one column along and puts it down there. */
async function carry(page: Page, card: Locator, key: 'ArrowRight' | 'ArrowLeft', target: Locator): Promise<void> {
  await card.locator('.pipeline-card__handle').focus();
  await page.keyboard.press('Space');
  await expect(page.locator('.pipeline-card--overlay')).toBeVisible();
  // The sensor listens for arrows from its next turn on: press until the column is marked.
  await expect(async () => {
    await page.keyboard.press(key);
    await expect(target).toHaveClass(/pipeline-column--target/, { timeout: 1000 });
  }).toPass();
  await page.keyboard.press('Space');
}

test('dragging a card records its outcome; a failed move puts only that card back', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/pipeline', waitForShell: true });
  const applied = column(page, 'applied');
  const responded = column(page, 'responded');
  await expect(applied.locator('[data-card]').first()).toBeVisible();

  const first = applied.locator('[data-card]').first();
  const id = (await first.getAttribute('data-card'))!;
  await drag(page, first, responded);
  await expectToast(page, 'Moved to Responded');
  await expect(responded.locator(`[data-card="${id}"]`)).toBeVisible();
  expect((await standin.requests()).find((r) => r.method === 'PUT')).toMatchObject({ path: `/api/jobs/${id}/outcome`, body: { outcome: 'responded' } });

  // The next move is refused: the card goes back to Applied and the reason is shown.
  const second = applied.locator('[data-card]').first();
  const other = (await second.getAttribute('data-card'))!;
  await standin.script({ path: `/api/jobs/${other}/outcome`, method: 'PUT', status: 409, detail: 'Application is locked' });
  const move = await holdCalls(page, `**/api/jobs/${other}/outcome`);
  await drag(page, second, column(page, 'offer'));
  await expect(column(page, 'offer').locator(`[data-card="${other}"]`)).toBeVisible();
  await move.release();
  await expectToast(page, "Couldn't move the card: Application is locked");
  await expect(applied.locator(`[data-card="${other}"]`)).toBeVisible();
  await expect(responded.locator(`[data-card="${id}"]`)).toBeVisible();
});

test('a card moves to the next column by keyboard, and back to Applied, keeping the focus', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/pipeline', waitForShell: true });
  const card = column(page, 'applied').locator('[data-card]').first();
  const id = (await card.getAttribute('data-card'))!;
  await carry(page, card, 'ArrowRight', column(page, 'responded'));
  await expectToast(page, 'Moved to Responded');
  const moved = column(page, 'responded').locator(`[data-card="${id}"]`);
  await expect(moved).toBeVisible();
  await expect(moved.locator('.pipeline-card__handle')).toBeFocused();

  await carry(page, moved, 'ArrowLeft', column(page, 'applied'));
  await expectToast(page, 'Moved back to Applied');
  await expect(column(page, 'applied').locator(`[data-card="${id}"] .pipeline-card__handle`)).toBeFocused();
  expect((await standin.requests()).filter((r) => r.method === 'PUT').map((r) => r.body)).toEqual([{ outcome: 'responded' }, { outcome: null }]);
});

test('the funnel, the filter and "Show more" follow the applications', async ({ openApp, standin }) => {
  await standin.seed({ applications: 2000 });
  const page = await openApp({ path: '/pipeline', waitForShell: true });
  const applied = column(page, 'applied');
  await expect(applied.locator('[data-card]')).toHaveCount(50);
  // The board is wider than the window: its edges are known from its first drawing and follow a scroll.
  const right = page.getByRole('button', { name: 'Scroll right to see more stages' });
  await expect(right).toBeVisible();
  await page.locator('.pipeline-board').evaluate((el) => el.scrollTo({ left: el.scrollWidth }));
  await expect(page.getByRole('button', { name: 'Scroll left to see earlier stages' })).toBeVisible();
  await expect(right).toBeHidden();
  const more = applied.getByRole('button', { name: /^Show 50 more \(\d+ left\)$/ });
  await more.click();
  await expect(applied.locator('[data-card]')).toHaveCount(100);

  await page.getByRole('searchbox', { name: 'Filter by company, role, or platform' }).fill('wellfound');
  const figure = page.getByText(/^\d+ of \d+ shown$/);
  await expect(figure).toBeVisible();
  const [shown, all] = (await figure.textContent())!.match(/\d+/g)!.map(Number);
  expect(shown, 'the filter keeps some cards and hides others').toBeGreaterThan(0);
  expect(shown).toBeLessThan(all);
  // The columns hold what the figure says, and every card drawn is one the filter kept.
  await expect
    .poll(async () => (await page.locator('.pipeline-column__count').allTextContents()).reduce((sum, n) => sum + Number(n), 0))
    .toBe(shown);
  await expect(page.locator('[data-card]').first()).toBeVisible();
  const platforms = await page.locator('.pipeline-card__platform').allTextContents();
  expect(platforms.length).toBeGreaterThan(0);
  for (const platform of platforms) expect(platform).toBe('WELLFOUND');
  await page.getByRole('button', { name: 'Clear filter' }).click();
  await expect(page.getByText(/^\d+ of \d+ shown$/)).toHaveCount(0);
  await expect(page.getByTitle('Jump to Landed')).toBeVisible();
});

test('the pipeline passes the accessibility check', async ({ openApp, checkA11y, screenshots }) => {
  const page = await openApp({ path: '/pipeline', waitForShell: true });
  await expect(column(page, 'applied').locator('[data-card]').first()).toBeVisible();
  await checkA11y();
  await screenshots('pipeline');
});

test.describe('job-replies strip', () => {
  const strip = (page: Page) => page.getByRole('region', { name: 'Job replies' });
  const state = (page: Page) => strip(page).locator('.reply-strip__state');
  const OPENER = { answers: { 'plugin:opener|open_url': null } };

  test('Gmail is connected from the strip, then "Check now" reads replies and moves a card', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/pipeline', waitForShell: true, bridge: OPENER });
    // The sign-in waits for the test to finish it, however slow the machine.
    await standin.setState({ inbox: { gmailSignInMs: Number.MAX_SAFE_INTEGER } });
    await expect(state(page)).toHaveText('Not connected');
    await expect(strip(page)).toContainText('Let rejections, interview invites and offers move these cards for you.');
    await strip(page).getByRole('button', { name: 'Connect Gmail' }).click();
    await expectToast(page, 'Google opened in your browser. Allow reading Gmail, then come back here.');
    await expect(strip(page).getByRole('button', { name: 'Waiting for Google…' })).toBeVisible();

    // The sign-in completes; the strip's next ask sees it.
    await standin.setState({ inbox: { gmailSignInMs: 0 } });
    await expect(state(page)).toHaveText('Connected');
    await expect(strip(page)).toContainText('jordan.avery@gmail.com · last check not yet · 4 cards moved this month · found 3 rejected, 1 interview');

    const interviewing = column(page, 'interviewed').locator('[data-card]');
    // The column draws its cards over a few frames: its own count says how many it ends with.
    const before = Number(await column(page, 'interviewed').locator('.pipeline-column__count').textContent());
    await expect(interviewing).toHaveCount(before);
    await strip(page).getByRole('button', { name: 'Check now' }).click();
    await expectToast(page, 'Checked: 1 new email, 1 card moved.');
    const line = strip(page).locator('.reply-strip__line');
    await expect(line).toHaveText(/^jordan\.avery@gmail\.com · last check just now · next in \d+ s · 5 cards moved this month · found 3 rejected, 2 interview$/);
    expect(Number(/next in (\d+) s/.exec((await line.textContent()) ?? '')?.[1]), 'a minute at most after the check').toBeLessThanOrEqual(60);
    await expect(interviewing).toHaveCount(before + 1);
  });

  test('a refused sign-in start, a reading error and a failed check each show', async ({ openApp, standin }) => {
    await standin.script({ path: '/api/settings/inbox/google/start', method: 'POST', status: 422, detail: 'Google sign-in is not set up' });
    const page = await openApp({ path: '/pipeline', waitForShell: true, bridge: OPENER });
    await strip(page).getByRole('button', { name: 'Connect Gmail' }).click();
    await expectToast(page, "Couldn't open Google sign-in: Google sign-in is not set up");
    await expect(strip(page).getByRole('button', { name: 'Connect Gmail' })).toBeEnabled();
    expect(await shellCalls(page)).not.toContainEqual(expect.objectContaining({ cmd: 'plugin:opener|open_url' }));

    await standin.setState({
      inbox: { gmail: { connected: true, email: 'jordan.avery@gmail.com' }, status: { last_error: 'Gmail access expired — sign in again.' } },
    });
    await page.reload();
    await expect(state(page)).toHaveText('Needs you');
    await expect(strip(page).locator('.reply-strip__error')).toHaveText('Gmail access expired — sign in again.');

    await standin.script({ path: '/api/settings/inbox/check', method: 'POST', status: 409, detail: 'A check is already running' });
    await strip(page).getByRole('button', { name: 'Check now' }).click();
    await expectToast(page, 'Check failed: A check is already running');
    await expect(strip(page).getByRole('button', { name: 'Check now' })).toBeEnabled();
  });
});
