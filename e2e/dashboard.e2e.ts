import type { Locator, Page } from '@playwright/test';
import { expect, expectToast, holdCalls, nextFrames, type Standin, test } from './fixtures.ts';

const card = (page: Page, slug: string) => page.getByTestId(`board-card-${slug}`);
const statusOf = (page: Page, slug: string) => card(page, slug).getByTestId('card-status');

/** Runs neither progress nor take time to stop, so counts and states stay where a test puts them. */
async function steadyRuns(standin: Standin, patch: Record<string, unknown> = {}) {
  await standin.setState({ ...patch, boardConfig: { runTiming: { progressMs: 0, stopMs: 0 }, ...(patch.boardConfig ?? {}) } });
}

/** Every board's risk already acknowledged. */
const acknowledged = Object.fromEntries(
  ['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'].map((s) => [
    s,
    { risk_warning_acknowledged: true },
  ]),
);

async function posts(standin: Standin): Promise<string[]> {
  return (await standin.requests()).filter((r) => r.method === 'POST').map((r) => r.path);
}

/** The board status message the backend would send for these boards. */
const statusUpdate = (jobs: Record<string, Record<string, unknown>>) => ({
  type: 'status_update',
  jobs: Object.fromEntries(
    Object.entries(jobs).map(([slug, run]) => [
      slug,
      { jobs_found: 0, jobs_applied: 0, jobs_failed: 0, jobs_skipped: 0, start_time: null, error_message: null, ...run },
    ]),
  ),
});

/** Presses Tab until `target` has the focus. */
async function tabTo(page: Page, target: Locator) {
  for (let i = 0; i < 120; i++) {
    if (await target.evaluate((el) => el === document.activeElement)) return;
    await page.keyboard.press('Tab');
  }
  throw new Error('the keyboard never reached the element');
}

test('cards follow each board’s state, session and cap', async ({ openApp, standin }) => {
  await steadyRuns(standin, {
    boards: {
      indeed: { status: 'running', jobs_applied: 3 },
      dice: { status: 'paused' },
      linkedin: { status: 'error', error_message: 'Browser crashed' },
      ziprecruiter: { status: 'stopping' },
    },
    boardConfig: { limits: { dice: { applied_today: 15 } } },
  });
  const page = await openApp({ waitForShell: true });

  const expected: Array<[string, string, string, string[]]> = [
    ['indeed', 'running', 'Running · 3 of 15 today', ['Pause Indeed', 'Stop Indeed']],
    // A reached cap takes the place of a start only: a paused board keeps Resume and Stop.
    ['dice', 'paused', 'Cap reached · 15 of 15 · resets at midnight', ['Resume Dice', 'Stop Dice']],
    ['linkedin', 'error', 'Error · 6 of 25 today', ['Try again LinkedIn', 'Logs LinkedIn']],
    ['glassdoor', 'sign-in', 'Signed out', ['Sign in again Glassdoor']],
    ['ziprecruiter', 'stopping', 'Stopping…', ['Force stop ZipRecruiter']],
    ['wellfound', 'sign-in', 'Needs sign-in', ['Sign in Wellfound']],
  ];
  for (const [slug, state, line, buttons] of expected) {
    await expect(card(page, slug)).toHaveAttribute('data-state', state);
    await expect(statusOf(page, slug)).toHaveText(line);
    const names = await card(page, slug).locator('.board-card-actions button').evaluateAll((els) => els.map((e) => e.getAttribute('aria-label')));
    expect(names, slug).toEqual(buttons);
  }
  await expect(page.getByTestId('engine-state')).toHaveText('Engine running · 1 of 7 platforms');
  await expect(page.getByTestId('platforms-meta')).toHaveText('1 running · 1 error · 1 paused · 3 need sign-in');
  await expect(page.getByRole('button', { name: 'Risk · Low', exact: true })).toBeVisible();
});

test('a board at its cap offers only "Raise cap"; the backend’s flag alone says so without numbers', async ({
  openApp,
  standin,
}) => {
  await steadyRuns(standin, {
    boards: { indeed: { daily_limit_reached: true } },
    boardConfig: { limits: { dice: { applied_today: 15 } } },
  });
  await standin.script({ path: '/api/platforms/indeed/limits', method: 'GET', status: 404, detail: 'No limits', count: -1 });
  const page = await openApp({ waitForShell: true });

  await expect(statusOf(page, 'indeed')).toHaveText('Cap reached · resets at midnight');
  await expect(statusOf(page, 'dice')).toHaveText('Cap reached · 15 of 15 · resets at midnight');
  await expect(card(page, 'dice').locator('.board-card-actions button')).toHaveText(['Raise cap']);
  await card(page, 'dice').getByRole('button', { name: 'Raise cap Dice' }).click();
  await expect(page).toHaveURL(/\/platforms\/dice\/config$/);
});

test('the first start asks about the risk: cancel sends nothing, confirm records it and then starts', async ({
  openApp,
  standin,
}) => {
  await steadyRuns(standin);
  const page = await openApp({ waitForShell: true });
  const dialog = page.getByRole('alertdialog', { name: 'Before you enable Dice' });

  await card(page, 'dice').getByRole('button', { name: 'Start Dice' }).click();
  await expect(dialog).toContainText('Keep speed setting on Slow or Medium for the first week');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(dialog).toBeHidden();
  await expect(card(page, 'dice').getByRole('button', { name: 'Start Dice' })).toBeEnabled();
  expect(await posts(standin)).toEqual([]);

  await card(page, 'dice').getByRole('button', { name: 'Start Dice' }).click();
  await dialog.getByRole('button', { name: 'Enable Dice' }).click();
  await expectToast(page, 'Dice started — applying now.');
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'running');
  expect(await posts(standin)).toEqual(['/api/platforms/dice/risk-acknowledged', '/api/jobs/dice']);
});

test('the socket moves cards to running; Pause all pauses every running board and Resume all resumes them', async ({
  openApp,
  standin,
}) => {
  await steadyRuns(standin, { boards: { indeed: { status: 'running' }, linkedin: { status: 'running' } } });
  const page = await openApp({ waitForShell: true });
  await standin.pushWhenOpen(statusUpdate({ indeed: { status: 'running' }, linkedin: { status: 'running', jobs_applied: 2 } }));

  await expect(page.getByTestId('engine-state')).toHaveText('Engine running · 2 of 7 platforms');
  await expect(statusOf(page, 'linkedin')).toHaveText('Running · 6 of 25 today');
  await page.getByRole('button', { name: 'Pause all' }).click();
  await expectToast(page, 'Paused 2 platforms.');
  await expect(page.getByText('Everything is paused — nothing will apply until you resume.')).toBeVisible();
  await expect(card(page, 'indeed')).toHaveAttribute('data-state', 'paused');

  await page.getByRole('button', { name: 'Resume all' }).click();
  await expectToast(page, 'Resumed 2 platforms.');
  await expect(page.getByTestId('engine-state')).toHaveText('Engine running · 2 of 7 platforms');
  const calls = (await posts(standin)).sort();
  expect(calls).toEqual([
    '/api/jobs/indeed/pause',
    '/api/jobs/indeed/resume',
    '/api/jobs/linkedin/pause',
    '/api/jobs/linkedin/resume',
  ]);
});

test('Start all stops at the concurrent-platform cap: the third board is never posted', async ({ openApp, standin }) => {
  // Candidates: Indeed, Dice, LinkedIn (Glassdoor's session expired; the others are signed out).
  await steadyRuns(standin, {
    boards: { ziprecruiter: { cookies_available: false, authenticated: false } },
    boardConfig: { limits: acknowledged },
  });
  await standin.script({ path: '/api/jobs/dice', method: 'POST', status: 409, detail: 'Too many CONCURRENT PLATFORMS are running' });
  const page = await openApp({ waitForShell: true });
  await expect(card(page, 'linkedin')).toHaveAttribute('data-state', 'ready');

  await page.getByRole('button', { name: 'Start all' }).click();
  await expectToast(page, 'Indeed started. Dice, LinkedIn will wait — the concurrent-platform cap is full; start them when a slot frees.');
  expect(await posts(standin)).toEqual(['/api/jobs/indeed', '/api/jobs/dice']);
});

test('an unfinished profile blocks starting and leads to what is missing', async ({ openApp, standin }) => {
  await standin.script({
    path: '/api/user-profile/completeness',
    method: 'GET',
    count: -1,
    body: {
      success: true,
      report: {
        ready: false,
        blocking: ['resume'],
        blocking_labels: ['Résumé'],
        sections: { resume: { label: 'Résumé', status: 'missing', blocking: true } },
      },
    },
  });
  const page = await openApp({ waitForShell: true });

  const startAll = page.getByRole('button', { name: 'Start all' });
  await expect(startAll).toBeDisabled();
  await expect(startAll).toHaveAttribute('title', 'Finish your profile first — missing: Résumé');
  await expect(page.getByRole('heading', { name: 'Finish setup to start applying' })).toBeVisible();
  await expect(statusOf(page, 'dice')).toHaveText('Finish setup');
  await card(page, 'dice').getByRole('button', { name: 'Finish setup Dice' }).click();
  await expect(page).toHaveURL(/\/background\?tab=resume$/);
});

test('?configure= opens that board’s card with its emphasis and leaves the address clean', async ({ openApp }) => {
  const page = await openApp({ path: '/?configure=dice', waitForShell: true });
  await expect(statusOf(page, 'dice')).toHaveText('Signed in');
  await expect(card(page, 'dice').getByRole('button', { name: 'Configure Dice' })).toBeVisible();
  await expect(card(page, 'dice').getByRole('button', { name: 'Collapse Dice' })).toHaveAttribute('aria-expanded', 'true');
  await expect(card(page, 'dice')).toContainText('Signed in. Worth a look at your job titles before the first run.');
  await expect(page).toHaveURL((url) => url.pathname === '/' && url.search === '');
});

test('when the board list cannot be read, the dashboard says so instead of showing every board signed out', async ({
  openApp,
  standin,
}) => {
  // The first read and its three retries all fail.
  await standin.script({ path: '/api/jobs/status', method: 'GET', status: 500, detail: 'Backend busy', count: -1 });
  const page = await openApp({ waitForShell: true });
  // The failure stands once the client's retries have run out.
  const failure = page.getByRole('alert').filter({ hasText: "Couldn't load the platforms: Backend busy" });
  await expect(failure).toBeVisible();
  await expect(page.locator('.board-card')).toHaveCount(0);
  await expect(failure.getByRole('button', { name: 'Try again' })).toBeVisible();
  const reads = (await standin.requests()).filter((r) => r.method === 'GET' && r.path === '/api/jobs/status');
  expect(reads.length).toBeGreaterThanOrEqual(4);
});

test('the keyboard alone starts, pauses and stops a board', async ({ openApp, standin }) => {
  await steadyRuns(standin);
  const page = await openApp({ waitForShell: true });
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'ready');

  await tabTo(page, card(page, 'dice').getByRole('button', { name: 'Start Dice' }));
  await page.keyboard.press('Enter');
  const risk = page.getByRole('alertdialog', { name: 'Before you enable Dice' });
  await tabTo(page, risk.getByRole('button', { name: 'Enable Dice' }));
  await page.keyboard.press('Enter');
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'running');

  await tabTo(page, card(page, 'dice').getByRole('button', { name: 'Pause Dice' }));
  await page.keyboard.press('Enter');
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'paused');

  await tabTo(page, card(page, 'dice').getByRole('button', { name: 'Stop Dice' }));
  await page.keyboard.press('Enter');
  const stop = page.getByRole('alertdialog', { name: 'Stop Dice?' });
  await expect(stop).toContainText('Dice is paused.');
  await tabTo(page, stop.getByRole('button', { name: 'Stop', exact: true }));
  await page.keyboard.press('Enter');
  await expectToast(page, 'Stopped Dice.');
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'ready');
  expect(await posts(standin)).toEqual([
    '/api/platforms/dice/risk-acknowledged',
    '/api/jobs/dice',
    '/api/jobs/dice/pause',
    '/api/jobs/dice/stop',
  ]);
});

test.describe('screens', () => {
  test('dashboard', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ waitForShell: true });
    await expect(card(page, 'linkedin')).toBeVisible();
    await checkA11y();
    await screenshots('dashboard');
    await page.getByTestId('board-card-linkedin').getByRole('button', { name: 'Manage LinkedIn' }).click();
    await page.getByRole('heading', { name: 'Latest activity' }).evaluate((el) => el.scrollIntoView({ block: 'end' }));
    await checkA11y();
    await screenshots('dashboard-boards');
  });

  test('dashboard while boards run', async ({ openApp, standin, checkA11y, screenshots }) => {
    await steadyRuns(standin, {
      boards: { indeed: { status: 'running', jobs_applied: 4 }, dice: { status: 'paused' }, linkedin: { status: 'error' } },
    });
    const page = await openApp({ waitForShell: true });
    await expect(page.getByTestId('engine-state')).toHaveText('Engine running · 1 of 7 platforms');
    await page.getByRole('heading', { name: 'Platforms' }).evaluate((el) => el.scrollIntoView({ block: 'start' }));
    await checkA11y();
    await screenshots('dashboard-running');
  });
});

test('a start still waiting when the dashboard is left shows as pending there on return', async ({
  openApp,
  standin,
}) => {
  await steadyRuns(standin, { boardConfig: { limits: acknowledged } });
  const page = await openApp({ waitForShell: true });
  const call = await holdCalls(page, '**/api/jobs/dice');
  await card(page, 'dice').getByRole('button', { name: 'Start Dice' }).click();
  await expect(card(page, 'dice').getByRole('button', { name: 'Starting… Dice' })).toBeDisabled();

  await page.getByRole('link', { name: 'Filter rules' }).click();
  await expect(page).toHaveURL(/\/rules$/);
  // Back only once the rules are drawn: until then the dashboard is still the page shown.
  await expect(page.getByRole('heading', { name: 'Filter rules', level: 1 })).toBeVisible();
  await expect(card(page, 'dice')).toHaveCount(0);
  await page.goBack();
  await expect(card(page, 'dice').getByRole('button', { name: 'Starting… Dice' })).toBeDisabled();
  await expect(card(page, 'indeed').getByRole('button', { name: 'Start Indeed' })).toBeDisabled();

  await call.release();
  await expectToast(page, 'Dice started — applying now.');
  await expect(card(page, 'dice')).toHaveAttribute('data-state', 'running');
  await expect(card(page, 'indeed').getByRole('button', { name: 'Start Indeed' })).toBeEnabled();
});

test('?configure=, a finished sign-in and “Pick your platforms.” scroll once what they scroll to is drawn', async ({ openApp, standin }) => {
  // A board far down the list, opened directly: the card is drawn only once the boards are read.
  const page = await openApp({ path: '/?configure=careerbuilder', waitForShell: true });
  await expect(card(page, 'careerbuilder').getByRole('button', { name: 'Collapse CareerBuilder' })).toHaveAttribute('aria-expanded', 'true');
  await expect(card(page, 'careerbuilder')).toBeInViewport();

  // A sign-in confirmed before the dashboard was ever drawn leads to the same card.
  const signIn = await openApp({ path: '/platforms/careerbuilder/auth', waitForShell: true, page: await page.context().newPage() });
  await signIn.getByRole('button', { name: 'Open browser to sign in' }).click();
  await expectToast(signIn, 'Browser opening for CareerBuilder');
  await signIn.getByRole('button', { name: "I'm signed in" }).click();
  await expect(signIn).toHaveURL((url) => url.pathname === '/');
  expect((await standin.requests()).map((r) => `${r.method} ${r.path}`)).toContain('POST /api/auth/careerbuilder/verify-session');
  await expect(card(signIn, 'careerbuilder').getByRole('button', { name: 'Collapse CareerBuilder' })).toHaveAttribute('aria-expanded', 'true');
  await expect(card(signIn, 'careerbuilder')).toBeInViewport();

  // From a fresh quick start, the dashboard is drawn after the step is chosen. While the page
  // fills in, the section passes through the view wherever it ends: look once the boards are drawn.
  const fresh = await openApp({ path: '/quickstart', waitForShell: true, page: await page.context().newPage() });
  await fresh.getByRole('button', { name: /Pick your platforms\./ }).click();
  await expect(fresh).toHaveURL((url) => url.pathname === '/');
  const section = fresh.locator('[data-tour="dashboard-platforms"]');
  await expect(card(fresh, 'careerbuilder')).toBeAttached();
  await expect.poll(() => section.evaluate((el) => Math.round(el.getBoundingClientRect().top))).toBeLessThan(400);
});

test('"Applied today" follows each application and keeps its count when the run ends', async ({ openApp, standin }) => {
  const application = (id: number) => ({
    id, job_title: 'Engineer', company: 'Acme', location: 'Remote', platform: 'dice', url: '', application_status: 'completed',
    applied_date: new Date().toISOString(), date_added: new Date().toISOString(), error_message: null, outcome: null,
  });
  await steadyRuns(standin, { applications: [application(1)], boards: { dice: { status: 'running', jobs_applied: 1 } } });
  const page = await openApp({ waitForShell: true });
  const tile = page.getByTestId('applied-today');
  await expect(tile).toHaveText('1');

  // A second application goes in, and the board stops before the next minute's read.
  await standin.setState({ applications: [application(1), application(2)] });
  await standin.pushWhenOpen({ type: 'job_update', job: { id: 2, status: 'completed' } });
  await standin.push(statusUpdate({ dice: { status: 'idle', jobs_applied: 2 } }));
  await expect(card(page, 'dice')).not.toHaveAttribute('data-state', 'running');
  await expect(tile).toHaveText('2');
});

test('a run that ends at its cap fills the bar to the count beside it', async ({ openApp, standin }) => {
  // Two applied before this run: the limits record, read when the page opened, still says two when the run ends.
  await steadyRuns(standin, {
    boards: { indeed: { status: 'running', jobs_applied: 11 } },
    boardConfig: { limits: { indeed: { applied_today: 2 } } },
  });
  const page = await openApp({ waitForShell: true });
  const filled = () =>
    card(page, 'indeed')
      .locator('.card-bar')
      .evaluate((bar) => Math.round((bar.firstElementChild!.getBoundingClientRect().width / bar.getBoundingClientRect().width) * 100));

  await expect(statusOf(page, 'indeed')).toHaveText('Running · 11 of 15 today');
  await expect.poll(filled).toBe(73);
  await standin.push(statusUpdate({ indeed: { status: 'completed', jobs_applied: 13, daily_limit_reached: true } }));
  await expect(statusOf(page, 'indeed')).toHaveText('Cap reached · 15 of 15 · resets at midnight');
  await expect.poll(filled).toBe(100);
});

test('nothing under the pointer moves when the "At capacity" banner comes or goes', async ({ openApp, standin }) => {
  await steadyRuns(standin, { machine: { capacity: { max_contexts: 2, tier_cap: 2, effective_cap: 2, limited_by: 'tier', available_gb: 9.6 } } });
  const page = await openApp({ waitForShell: true });
  // As in the real window's web view, which keeps no scroll anchor: Chromium's would hide a jump in a scrolled page.
  await page.addStyleTag({ content: '.app-main { overflow-anchor: none; }' });
  const atCapacity = page.getByRole('region', { name: 'Browser capacity' });
  const engine = page.getByTestId('engine-state');
  // Dice stays idle: its card keeps its own size while the others run.
  const logs = card(page, 'dice').getByRole('link', { name: 'Logs' });
  const where = async () => (await logs.boundingBox())!;
  const sidebar = async () => {
    const box = (await page.getByRole('navigation', { name: 'Main' }).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  };

  // The pointer over the page: two runs start and fill the browsers; the banner waits out of sight.
  await card(page, 'dice').getByRole('button', { name: 'Manage Dice' }).click();
  await logs.hover();
  const before = await where();
  await standin.push(statusUpdate({ indeed: { status: 'running' }, linkedin: { status: 'running' } }));
  await expect(engine).toHaveText('Engine running · 2 of 7 platforms');
  await nextFrames(page);
  expect(await where()).toEqual(before);
  await expect(atCapacity).toBeHidden();

  // The pointer away from the page: the banner shows and the page makes room for it.
  await sidebar();
  await expect(atCapacity).toContainText("You're at your limit of 2 platforms at once.");
  await expect.poll(async () => (await where()).y).toBeGreaterThan(before.y + 40);

  // Back over Dice's "Logs", the runs end: the banner goes, its space stays, and a click lands where it was aimed.
  await logs.hover();
  const aimed = await where();
  await standin.push(statusUpdate({ indeed: { status: 'completed' }, linkedin: { status: 'completed' } }));
  await expect(engine).toHaveText('Engine idle');
  await expect(atCapacity).toHaveCount(0);
  await nextFrames(page);
  expect(await where()).toEqual(aimed);
  await page.mouse.click(aimed.x + aimed.width / 2, aimed.y + aimed.height / 2);
  await expect(page).toHaveURL(/\/platforms\/dice\/logs$/);
});

test.describe('a fact the dashboard could not read', () => {
  test('expired sessions unread: a signed-in board is not shown "Ready", its Start says why, and Try again brings the card back', async ({
    openApp,
    standin,
    screenshots,
  }) => {
    await standin.script({ path: '/api/system/signin-needed', method: 'GET', status: 409, detail: 'Session store is locked', count: -1 });
    const page = await openApp({ waitForShell: true });
    const glassdoor = card(page, 'glassdoor');
    await expect(glassdoor.getByRole('alert')).toContainText("Couldn't load your sign-ins: Session store is locked");
    await expect(statusOf(page, 'glassdoor')).not.toContainText('Ready');
    await expect(page.getByRole('button', { name: 'Start all' })).toBeDisabled();
    await expect(page.getByRole('button', { name: 'Start all' })).toHaveAttribute('title', "Couldn't load your sign-ins");
    await screenshots('dashboard-sign-ins-unread', { element: glassdoor });
    // Whether it is a sign-in or a sign-in again is not known either.
    await glassdoor.getByRole('button', { name: 'Manage Glassdoor' }).click();
    await expect(glassdoor.getByRole('link', { name: 'Re-sign in' })).toHaveAttribute('data-read-state', 'unread');

    await standin.control('reset', {});
    await glassdoor.getByRole('button', { name: 'Try again' }).click();
    await expect(statusOf(page, 'glassdoor')).toHaveText('Signed out');
    await expect(page.getByTestId('platforms-meta')).toHaveText('0 running · 3 need sign-in');
    expect((await standin.requests()).filter((r) => r.method === 'POST')).toEqual([]);
  });

  test('the platforms failing, then answering again: the page mends without a press once the same address answers', async ({
    openApp,
    standin,
    page: tab,
    screenshots,
  }) => {
    await tab.clock.install();
    await standin.script({ path: '/api/jobs/status', method: 'GET', status: 409, detail: 'Status is locked', count: -1 });
    const page = await openApp({ waitForShell: true });
    const failure = page.getByRole('alert').filter({ hasText: "Couldn't load the platforms: Status is locked" });
    const startAll = page.getByRole('button', { name: 'Start all' });
    await expect(failure.first()).toBeVisible();
    await expect(page.locator('.risk-pill')).toHaveText('Risk · —');
    await expect(startAll).toBeDisabled();

    // The frame's poll of the same address is the first to hear the backend answer again.
    await standin.control('reset', {});
    await tab.clock.fastForward(5_000);
    await expect(failure).toHaveCount(0);
    await expect(page.locator('.risk-pill')).toHaveText('Risk · Low');
    await expect(startAll).toBeEnabled();
    await expect(card(page, 'linkedin')).toBeVisible();
    await screenshots('dashboard-mended');
  });

  test('a board whose cap is unread cannot be started; the others can', async ({ openApp, standin }) => {
    await standin.script({ path: '/api/platforms/linkedin/limits', method: 'GET', status: 409, detail: 'Limits file is locked', count: -1 });
    const page = await openApp({ waitForShell: true });
    const start = card(page, 'linkedin').getByRole('button', { name: 'Start LinkedIn' });
    await expect(start).toBeDisabled();
    await expect(start).toHaveAttribute('title', "Couldn't load the LinkedIn daily cap");
    await expect(card(page, 'indeed').getByRole('button', { name: 'Start Indeed' })).toBeEnabled();
    await expect(statusOf(page, 'linkedin')).toContainText("Couldn't load");
  });

  test('with the board list unread, Start all waits instead of saying there is nothing to start', async ({ openApp, standin }) => {
    await standin.script({ path: '/api/jobs/status', method: 'GET', hold: true, count: -1 });
    const page = await openApp({ waitForShell: true });
    const startAll = page.getByRole('button', { name: 'Start all' });
    await expect(startAll).toBeDisabled();
    await expect(startAll).toHaveAttribute('title', 'Waiting for the platforms…');
    await expect(page.getByText(/No platforms yet/)).toBeHidden();
    await standin.release('/api/jobs/status');
    await expect(startAll).toBeEnabled();
  });

  test('the profile status unread: no "Finish setup" list, and Try again reads it again', async ({ openApp, standin }) => {
    await standin.script({ path: '/api/user-profile/completeness', method: 'GET', status: 409, detail: 'Profile is locked', count: -1 });
    const page = await openApp({ waitForShell: true });
    const failure = page.getByRole('alert').filter({ hasText: "Couldn't load your profile status: Profile is locked" }).first();
    await expect(failure).toBeVisible();
    await expect(page.getByText('Finish setup to start applying')).toBeHidden();
    await standin.control('reset', {});
    await failure.getByRole('button', { name: 'Try again' }).click();
    await expect(page.getByRole('alert').filter({ hasText: 'Profile is locked' })).toHaveCount(0);
    await expect(card(page, 'indeed').getByRole('button', { name: 'Start Indeed' })).toBeEnabled();
  });
});
