import type { Page } from '@playwright/test';
import { expect, expectToast, type Standin, test } from './fixtures.ts';

const row = (page: Page, slug: string) => page.getByTestId(`platform-row-${slug}`);

async function bodiesOf(standin: Standin, method: string, path: string): Promise<unknown[]> {
  return (await standin.requests()).filter((r) => r.method === method && r.path === path).map((r) => r.body);
}

test('board list: resume sends the resume call, a stopping board is never offered a start, stop names the state', async ({
  openApp,
  standin,
}) => {
  await standin.setState({
    boards: { dice: { status: 'paused' }, linkedin: { status: 'stopping' }, indeed: { status: 'pausing' } },
    boardConfig: { runTiming: { progressMs: 0, stopMs: 0 } },
  });
  const page = await openApp({ path: '/platforms', waitForShell: true });

  await expect(row(page, 'linkedin')).toContainText('Stopping…');
  await expect(row(page, 'linkedin').getByRole('button')).toHaveText(['Re-sign in', 'Force stop']);
  await expect(row(page, 'indeed').getByRole('button')).toHaveText(['Re-sign in', 'Stop']);
  const paused = page.getByRole('region', { name: /^Paused/ });
  await expect(paused.getByTestId('platform-row-indeed')).toContainText('Pausing…');
  await expect(paused.getByTestId('platform-row-dice')).toBeVisible();

  await row(page, 'dice').getByRole('button', { name: 'Resume Dice' }).click();
  await expectToast(page, 'Dice resumed.');
  const calls = (await standin.requests()).filter((r) => r.method === 'POST').map((r) => r.path);
  expect(calls).toEqual(['/api/jobs/dice/resume']);

  await row(page, 'dice').getByRole('button', { name: 'Stop Dice' }).click();
  const question = page.getByRole('alertdialog', { name: 'Stop Dice?' });
  await expect(question).toContainText('Dice is running. Stopping ends the current session');
  await question.getByRole('button', { name: 'Keep running' }).click();
  await row(page, 'linkedin').getByRole('button', { name: 'Force stop LinkedIn' }).click();
  await expect(page.getByRole('alertdialog', { name: 'Force stop LinkedIn?' })).toContainText('LinkedIn is still stopping.');
});

test('board list: Start applies the job-title gate', async ({ openApp, standin }) => {
  await standin.setState({ boardConfig: { profileJobTitles: [] } });
  const page = await openApp({ path: '/platforms', waitForShell: true });
  await row(page, 'dice').getByRole('button', { name: 'Start Dice' }).click();
  await expectToast(page, 'Dice has no job title to search for yet — add one to start.');
  await expect(page).toHaveURL(/\/platforms\/dice\/config$/);
});

test('board list: a board whose session expired asks for a sign-in, as its dashboard card does, and is not counted as signed in', async ({
  openApp,
}) => {
  const page = await openApp({ path: '/platforms', waitForShell: true });
  const needSignIn = page.getByRole('region', { name: /^Need sign-in/ });
  await expect(needSignIn.getByTestId('platform-row-glassdoor')).toBeVisible();
  await expect(row(page, 'glassdoor').getByRole('button', { name: 'Start Glassdoor' })).toHaveCount(0);
  await expect(row(page, 'glassdoor').getByRole('button', { name: 'Sign in Glassdoor' })).toBeVisible();
  await expect(row(page, 'glassdoor').getByRole('button', { name: 'Sign in', exact: true })).toBeVisible();
  await expect(page.locator('.platforms-summary')).toContainText('7 platforms · 4 signed in · 0 running now · 3 need setup');

  await page.getByRole('button', { name: '← Back to dashboard' }).click();
  await expect(page.getByTestId('platforms-meta')).toHaveText('0 running · 3 need sign-in');
  await expect(page.locator('.board-card[data-state="sign-in"]')).toHaveCount(3);
});

test('board list: a board whose group stands on the sign-ins stands apart while they are unread, the groups it could join count "…", and a failed read says why', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  // Glassdoor's session expired; until that is read it is neither ready to run nor asking for a sign-in.
  const signins = '/api/system/signin-needed';
  await standin.script({ path: signins, method: 'GET', hold: true, status: 409, detail: 'Sessions are locked', count: -1 });
  const page = await openApp({ path: '/platforms', waitForShell: true });
  const unsorted = page.getByRole('region', { name: /^(Checking status|Status unknown)/ });
  const needSignIn = page.getByRole('region', { name: /^Need sign-in/ });
  const count = needSignIn.locator('.platform-group-count');
  const start = row(page, 'glassdoor').getByRole('button', { name: 'Start Glassdoor' });
  await expect(unsorted.getByTestId('platform-row-glassdoor')).toBeVisible();
  await expect(unsorted.getByRole('heading')).toHaveText('Checking status 5');
  await expect(unsorted.getByRole('status').first()).toHaveText('Waiting for your sign-ins…');
  await expect(page.getByRole('region', { name: /^Ready to run/ })).toHaveCount(0);
  // Wellfound needs a sign-in whatever the read says; Glassdoor may still join it.
  await expect(needSignIn.getByTestId('platform-row-wellfound')).toBeVisible();
  await expect(count).toHaveText('…');
  await expect(start).toBeDisabled();
  await expect(start).toHaveAttribute('title', 'Waiting for your sign-ins…');
  await expect(page.locator('.platforms-summary [data-read-state="loading"]')).toBeVisible();
  await screenshots('platforms-sign-ins-loading');
  await screenshots('platforms-sign-ins-loading-count', { element: needSignIn });

  await standin.release(signins);
  await expect(unsorted.getByRole('heading')).toHaveText('Status unknown 5');
  await expect(unsorted.getByRole('alert')).toContainText("Couldn't load your sign-ins: Sessions are locked");
  await expect(count).toHaveText('—');
  await expect(count.locator('[data-read-state="failed"]')).toHaveAttribute('title', "Couldn't load your sign-ins: Sessions are locked");
  await expect(start).toBeDisabled();
  await expect(start).toHaveAttribute('title', "Couldn't load your sign-ins");
  await checkA11y();
  await screenshots('platforms-sign-ins-failed');
  await screenshots('platforms-sign-ins-failed-count', { element: needSignIn });

  await standin.control('reset', {});
  await unsorted.getByRole('button', { name: 'Try again' }).click();
  await expect(needSignIn.getByTestId('platform-row-glassdoor')).toBeVisible();
  await expect(count).toHaveText('3');
  await expect(unsorted).toHaveCount(0);
  await expect(page.locator('.platforms-summary')).toContainText('7 platforms · 4 signed in · 0 running now · 3 need setup');
});

test('board list: unread job titles leave the boards in their groups, and a board whose unread cap could move it stands apart', async ({
  openApp,
  standin,
  screenshots,
}) => {
  await standin.script({ path: '/api/jobs/job-title-readiness', method: 'GET', status: 409, detail: 'Titles are locked', count: -1 });
  await standin.script({ path: '/api/platforms/dice/limits', method: 'GET', status: 409, detail: 'Caps are locked', count: -1 });
  const page = await openApp({ path: '/platforms', waitForShell: true });
  const ready = page.getByRole('region', { name: /^Ready to run/ });
  const unsorted = page.getByRole('region', { name: /^Status unknown/ });
  // At its cap Dice's group stands on both: missing titles would take the place of the cap.
  await expect(unsorted.getByTestId('platform-row-dice')).toBeVisible();
  await expect(unsorted.getByRole('alert')).toHaveText([
    "Couldn't load your platforms' job titles: Titles are lockedTry again",
    "Couldn't load the Dice daily cap: Caps are lockedTry again",
  ]);
  // Ready or still to be set up, these are ready to run; only their Start waits for the titles.
  for (const slug of ['indeed', 'linkedin', 'ziprecruiter']) await expect(ready.getByTestId(`platform-row-${slug}`)).toBeVisible();
  await expect(row(page, 'indeed').getByRole('button', { name: 'Start Indeed' })).toHaveAttribute('title', "Couldn't load your platforms' job titles");
  // Dice may be ready to run or at its cap: the ready count waits; it can never need a sign-in.
  await expect(ready.locator('.platform-group-count')).toHaveText('—');
  await expect(page.getByRole('region', { name: /^Need sign-in/ }).locator('.platform-group-count')).toHaveText('3');
  await expect(page.locator('.platforms-summary')).toContainText('7 platforms · 4 signed in · 0 running now · 3 need setup');
  await screenshots('platforms-titles-and-cap-failed', { element: unsorted });
});

test('board list and dashboard give one answer for today and the cap; a refused start says why', async ({ openApp, standin }) => {
  // LinkedIn used its whole cap of 25 today; Dice's last run applied to 1 of its 4 today.
  await standin.setState({
    boards: { dice: { jobs_applied: 1 } },
    boardConfig: {
      limits: { linkedin: { applied_today: 25 }, dice: { applied_today: 4, risk_warning_acknowledged: true } },
      runTiming: { progressMs: 0, stopMs: 0 },
    },
  });
  const page = await openApp({ path: '/platforms', waitForShell: true });
  const capped = page.getByRole('region', { name: /^Cap reached/ });
  await expect(capped.getByTestId('platform-row-linkedin')).toContainText('25 applied today');
  await expect(row(page, 'linkedin').getByRole('button', { name: 'Start LinkedIn' })).toHaveCount(0);
  await expect(row(page, 'dice')).toContainText('4 applied today');

  await standin.script({ path: '/api/jobs/dice', method: 'POST', status: 409, detail: 'Dice is already running in another window' });
  await row(page, 'dice').getByRole('button', { name: 'Start Dice' }).click();
  await expectToast(page, 'Could not start Dice. Dice is already running in another window.');

  await row(page, 'linkedin').getByRole('button', { name: 'Raise cap LinkedIn' }).click();
  await expect(page).toHaveURL(/\/platforms\/linkedin\/config$/);
  await expect(page.getByText('Daily cap — today 25 / 25')).toBeVisible();

  await page.getByRole('link', { name: '← Dashboard' }).click();
  await expect(page.getByTestId('board-card-linkedin').getByTestId('card-status')).toHaveText('Cap reached · 25 of 25 · resets at midnight');
  await expect(page.getByTestId('board-card-dice').getByTestId('card-status')).toHaveText('Ready · 4 of 15 today');
});

test('configuration page: edits show "Unsaved" until saved; each side card saves its own value without losing others', async ({
  openApp,
  standin,
}) => {
  const page = await openApp({ path: '/platforms/dice/config', waitForShell: true });
  const titles = page.getByLabel('Job titles');
  await expect(titles).toBeEnabled();
  await expect(page.getByText('Searching Software Engineer, Backend Developer — from your profile.')).toBeVisible();

  await titles.fill('SRE, Platform Engineer');
  await page.getByLabel('Senior').check();
  await expect(page.getByText('Unsaved', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Save filters' }).click();
  await expectToast(page, 'Filters saved — 2 job titles active');
  await expect(page.getByText('Unsaved', { exact: true })).toHaveCount(0);
  const [saved] = await bodiesOf(standin, 'POST', '/api/jobs/dice/run-config');
  expect(saved).toMatchObject({ jobTitles: 'SRE, Platform Engineer', experienceLevels: ['mid', 'senior'], enabled: true });

  await page.getByRole('spinbutton', { name: /^Jobs per run/ }).fill('30');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await expectToast(page, 'Dice will pull up to 30 jobs per run.');
  // This board's value alone goes; the others stay as stored, whoever stored them.
  expect(await bodiesOf(standin, 'POST', '/api/settings/job-search')).toEqual([{ num_jobs_to_apply: { dice: 30 } }]);
  const stored = await standin.api<{ settings: { num_jobs_to_apply: unknown } }>('GET', '/api/settings/job-search');
  expect(stored.settings.num_jobs_to_apply).toEqual({ linkedin: 15, indeed: 10, dice: 30 });

  await page.getByRole('checkbox', { name: /Route through proxy/ }).uncheck();
  await expectToast(page, 'Dice will connect directly, without the proxy.');
  expect(await bodiesOf(standin, 'POST', '/api/settings/proxy')).toEqual([
    expect.objectContaining({ password: '', enabled: true, disabled_platforms: ['linkedin', 'dice'] }),
  ]);

  await page.getByRole('radio', { name: /Medium/ }).click();
  await expectToast(page, 'Dice pace set to medium.');
  expect(await bodiesOf(standin, 'POST', '/api/settings/speed')).toEqual([{ dice: 'medium' }]);

  const cap = page.getByLabel('Your override (blank = default of 15)');
  await cap.fill('12.5');
  await page.getByRole('button', { name: 'Save cap' }).click();
  await expectToast(page, 'Cap must be a whole number between 1 and 500.');
  await cap.fill('40');
  await page.getByRole('button', { name: 'Save cap' }).click();
  await expectToast(page, 'Cap set to 40/day.');
  await expect(page.getByText('Daily cap — today 0 / 40')).toBeVisible();
  expect(await bodiesOf(standin, 'PUT', '/api/platforms/dice/limits')).toEqual([{ override: 40 }]);
});

test('configuration page: a save the server does not confirm is a failure', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/jobs/dice/run-config', method: 'POST', body: { success: false } });
  const page = await openApp({ path: '/platforms/dice/config', waitForShell: true });
  await page.getByLabel('Locations').fill('Berlin');
  await page.getByRole('button', { name: 'Save filters' }).click();
  await expectToast(page, 'Could not save filters: Save was not confirmed by the server');
  await expect(page.getByText('Unsaved', { exact: true })).toBeVisible();
});

test.describe('screens', () => {
  test('platforms', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/platforms', waitForShell: true });
    await expect(row(page, 'linkedin')).toBeVisible();
    await checkA11y();
    await screenshots('platforms');
  });

  test('platform configuration', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/platforms/linkedin/config', waitForShell: true });
    await expect(page.getByLabel('Job titles')).toHaveValue('Staff Engineer, Platform Engineer');
    await expect(page.getByText('Daily cap — today')).toBeVisible();
    await checkA11y();
    await screenshots('platform-config');
    await page.getByRole('heading', { name: 'Proxy' }).scrollIntoViewIfNeeded();
    await screenshots('platform-config-side');
  });
});
