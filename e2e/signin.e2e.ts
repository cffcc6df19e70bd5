import { expect, expectToast, test } from './fixtures.ts';

const HOLD_MS = 8000;

test('sign-in: the browser button holds for 8 seconds, a verified sign-in leads to the board, sign-out shows at once', async ({
  page,
  openApp,
  standin,
}) => {
  await page.clock.install();
  await openApp({ path: '/platforms/wellfound/auth', waitForShell: true });
  await expect(page.getByTestId('signin-status')).toContainText('Not signed in');

  // Time stands still while the hold is measured, however slow the machine.
  await page.clock.pauseAt(Date.now() + 3000);
  await page.getByRole('button', { name: 'Open browser to sign in' }).click();
  const holding = page.getByRole('button', { name: 'Opening browser…' });
  await expectToast(page, 'Browser opening for Wellfound — sign in there, then come back and click "I\'m signed in".');
  await expect(holding).toBeDisabled();
  await page.clock.fastForward(HOLD_MS - 1000);
  await expect(holding).toBeDisabled();
  await page.clock.fastForward(1000);
  await expect(page.getByRole('button', { name: 'Open browser to sign in' })).toBeEnabled();
  await page.clock.resume();

  await page.getByRole('button', { name: "I'm signed in" }).click();
  await expectToast(page, 'Signed in to Wellfound — session saved.');
  await expect(page).toHaveURL((url) => url.pathname === '/');
  await expect(page.getByTestId('board-card-wellfound').getByTestId('card-status')).toHaveText('Signed in');

  await page.goto('/platforms/wellfound/auth');
  await expect(page.getByTestId('signin-status')).toHaveText(/Signed in\s*session saved on this machine · signed in today/);
  await page.getByRole('button', { name: 'Sign out' }).click();
  await expectToast(page, 'Signed out');
  await expect(page.getByTestId('signin-status')).toContainText('Not signed in');
  const calls = (await standin.requests()).filter((r) => r.method !== 'GET' && r.path.startsWith('/api/auth/'));
  expect(calls.map((r) => `${r.method} ${r.path}`)).toEqual([
    'POST /api/auth/wellfound/login',
    'POST /api/auth/wellfound/verify-session',
    'DELETE /api/auth/wellfound/cookies',
  ]);
});

test('sign-in: a failed browser opening ends the hold at once; an unconfirmed session asks to finish', async ({
  page,
  openApp,
  standin,
}) => {
  await page.clock.install();
  await standin.script({ path: '/api/auth/wellfound/login', method: 'POST', status: 409, detail: 'Chrome is not installed' });
  await openApp({ path: '/platforms/wellfound/auth', waitForShell: true });
  await page.getByRole('button', { name: 'Open browser to sign in' }).click();
  await expectToast(page, 'Failed: Chrome is not installed');
  await expect(page.getByRole('button', { name: 'Open browser to sign in' })).toBeEnabled();

  await page.getByRole('button', { name: "I'm signed in" }).click();
  await expectToast(page, "Couldn't confirm sign-in to Wellfound. Finish signing in in the browser, then click again.");
  await expect(page).toHaveURL(/\/platforms\/wellfound\/auth$/);
});

test('Dice keeps a saved sign-in: the address is sent trimmed, the fields empty after saving, removal asks first', async ({
  openApp,
  standin,
}) => {
  const page = await openApp({ path: '/platforms/dice/auth', waitForShell: true });
  await expect(page.getByText('Nothing saved yet')).toBeVisible();
  const save = page.getByRole('button', { name: 'Save', exact: true });
  await page.getByLabel('Dice email').fill('   ');
  await page.getByLabel('Dice password').fill('pw');
  await expect(save).toBeDisabled();
  await page.getByLabel('Dice email').fill('  jo@example.com ');
  await save.click();
  await expectToast(page, 'Saved. Corvane signs in to Dice at the start of each run.');
  await expect(page.getByText('Saved for j•••@example.com')).toBeVisible();
  await expect(page.getByLabel('Dice email')).toHaveValue('');
  await expect(page.getByLabel('Dice password')).toHaveValue('');
  const [body] = (await standin.requests()).filter((r) => r.method === 'POST').map((r) => r.body);
  expect(body).toEqual({ email: 'jo@example.com', password: 'pw' });

  await page.getByRole('button', { name: 'Remove' }).click();
  const question = page.getByRole('alertdialog', { name: 'Remove your saved Dice sign-in?' });
  await question.getByRole('button', { name: 'Remove' }).click();
  await expectToast(page, 'Removed your saved Dice sign-in');
  await expect(page.getByText('Nothing saved yet')).toBeVisible();
});

test('a board other than Dice makes no saved sign-in call', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/platforms/linkedin/auth', waitForShell: true });
  await expect(page.getByTestId('signin-status')).toContainText('Signed in');
  await expect(page.getByRole('heading', { name: 'Sign in each run' })).toHaveCount(0);
  expect((await standin.requests()).some((r) => r.path.includes('saved-sign-in'))).toBe(false);
});

test.describe('screens', () => {
  test('sign-in', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/platforms/dice/auth', waitForShell: true });
    await expect(page.getByTestId('signin-status')).toContainText('Signed in');
    await checkA11y();
    await screenshots('platform-signin');
    await page.goto('/platforms/wellfound/auth');
    await expect(page.getByTestId('signin-status')).toContainText('Not signed in');
    await checkA11y();
    await screenshots('platform-signin-needed');
  });
});
