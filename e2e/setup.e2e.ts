import type { Page } from '@playwright/test';
import { ACCEPTED_AGREEMENT, expect, expectToast, nextFrames, type Standin, storageValue, test } from './fixtures.ts';

/** A first start: the agreement accepted, the tour neither taken nor skipped. */
const FIRST_START = Object.fromEntries(Object.entries(ACCEPTED_AGREEMENT).filter(([k]) => !k.startsWith('corvane.tutorial.')));

const BOARDS = ['indeed', 'dice', 'linkedin', 'glassdoor', 'ziprecruiter', 'wellfound', 'careerbuilder'];

/** Nothing on record: no profile, résumé, work history or answers, no board signed in, no applications. */
async function brandNew(standin: Standin) {
  await standin.seed({ applications: 0 });
  await standin.setState({
    background: {
      profile: { first_name: '', last_name: '', email: '', phone: '', current_job_title: '', years_of_experience: null },
      resumes: [],
      experiences: [],
      sensitive: Object.fromEntries(
        ['work_authorized', 'requires_sponsorship', 'age_18_plus', 'criminal_history', 'background_check_consent', 'drug_test_consent'].map(
          (k) => [k, null],
        ),
      ),
    },
    boards: Object.fromEntries(BOARDS.map((s) => [s, { cookies_available: false, authenticated: false }])),
    boardConfig: { signinNeeded: [], runTiming: { progressMs: 0 }, limits: { indeed: { risk_warning_acknowledged: false } } },
  });
}

/** What the user fills in on the Background page, résumé aside. */
async function backgroundFilledIn(standin: Standin) {
  await standin.setState({
    background: {
      profile: { first_name: 'Sam', last_name: 'Rivera', email: 'sam@example.com', phone: '555 0100', current_job_title: 'Data Engineer', years_of_experience: 6 },
      experiences: [
        { id: 91, company: '  Harbor   Analytics ', title: 'Data Engineer', start_date: '2022-01', end_date: '', current: true },
        { id: 92, company: 'Old Co', title: 'Analyst', start_date: '2018-01', end_date: '2021-12', current: false },
      ],
      sensitive: Object.fromEntries(
        ['work_authorized', 'requires_sponsorship', 'age_18_plus', 'criminal_history', 'background_check_consent', 'drug_test_consent'].map(
          (k) => [k, k === 'work_authorized' || k === 'age_18_plus'],
        ),
      ),
    },
  });
}

/** Waits until the root layout has had both answers it decides on, then for the page to draw. */
async function decided(page: Page, standin: Standin, since: number) {
  await expect
    .poll(async () => (await standin.requests()).filter((r) => r.path === '/api/jobs/analytics').length)
    .toBeGreaterThan(since);
  await nextFrames(page);
}
const statsAsked = async (standin: Standin) => (await standin.requests()).filter((r) => r.path === '/api/jobs/analytics').length;

test('opens by itself once per run for a new user, and never after "Exit setup"', async ({ context, openApp, standin }) => {
  await brandNew(standin);
  const page = await openApp();
  await expect(page).toHaveURL(/\/setup$/);
  await expect(page.getByText('First-run setup · Step 1 of 4')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Your background.' })).toBeVisible();

  // Once per run: a reload in the same session stays where it is.
  await page.getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
  let asked = await statsAsked(standin);
  await page.reload();
  await decided(page, standin, asked);
  await expect(page).toHaveURL(/\/$/);

  // In progress: the Background page leads back.
  await page.getByRole('link', { name: 'Your background', exact: true }).click();
  await page.getByText("You're in the middle of setup. Finish this section, then head back.").waitFor();
  await page.getByRole('link', { name: 'Back to the walkthrough' }).click();
  await expect(page.getByText('First-run setup · Step 1 of 4')).toBeVisible();

  await page.getByRole('button', { name: 'Exit setup' }).click();
  await expect(page).toHaveURL(/\/$/);
  expect(await storageValue(page, 'corvane.setup.dismissed.v1')).toBe('true');

  // A new run of the application: left with "Exit setup", it does not open again.
  const second = await context.newPage();
  asked = await statsAsked(standin);
  await openApp({ page: second });
  await decided(second, standin, asked);
  await expect(second).toHaveURL(/\/$/);
  // Opened by hand, it shows the step reached.
  await second.goto('/setup');
  await expect(second.getByText('First-run setup · Step 1 of 4')).toBeVisible();
});

test('a user with one application on record is never sent to the walkthrough', async ({ openApp, standin }) => {
  await brandNew(standin);
  await standin.seed({ applications: 1 });
  const asked = await statsAsked(standin);
  const page = await openApp();
  await decided(page, standin, asked);
  await expect(page).toHaveURL(/\/$/);
});

test('from a brand-new profile to a first run', async ({ openApp, standin, checkA11y, screenshots }) => {
  await brandNew(standin);
  const page = await openApp({ storage: FIRST_START });
  await expect(page).toHaveURL(/\/setup$/);

  // Step 1: what is missing, and no way on until it is there.
  await expect(page.getByRole('link', { name: 'Fix Resume' })).toBeVisible();
  await expect(page.getByRole('link', { name: 'Fix Personal info' })).toBeVisible();
  await expect(page.getByText('Finish the items above to continue.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Next' })).toBeDisabled();
  await checkA11y();
  await screenshots('setup-background');

  await backgroundFilledIn(standin);
  await page.getByTestId('setup-resume-file').setInputFiles({
    name: 'sam-rivera.pdf',
    mimeType: 'application/pdf',
    buffer: Buffer.from('%PDF-1.4\n%%EOF\n'),
  });
  await expectToast(page, 'Uploaded sam-rivera.pdf');
  await expect(page.getByText('sam-rivera is on file.')).toBeVisible();
  await expect(page.getByText('All set — the bot has what it needs.')).toBeVisible();
  await page.getByRole('button', { name: 'Next' }).click();

  // Step 2: sign in to one board.
  await expect(page.getByText('First-run setup · Step 2 of 4')).toBeVisible();
  await expect(page.getByText('Sign in to at least one site to continue.')).toBeVisible();
  const indeed = page.getByTestId('setup-board-indeed');
  await indeed.getByRole('button', { name: 'Open browser to sign in' }).click();
  await expectToast(page, 'Browser opening for Indeed');
  await indeed.getByRole('button', { name: "I'm signed in" }).click();
  await expect(indeed.getByText('Signed in', { exact: true })).toBeVisible();
  await expect(indeed).toContainText('Session saved on this machine');
  await checkA11y();
  await standin.script({ path: '/api/user-profile/work-experience', method: 'GET', status: 409, detail: 'History is locked', count: -1 });
  await page.getByRole('button', { name: 'Next' }).click();

  // Step 3: titles for Indeed, the current employer and a title never to apply to.
  await expect(page.getByText('First-run setup · Step 3 of 4')).toBeVisible();
  // Work history unread: the employer line says so, and the step waits for it.
  const employer = page.locator('.setup-suggestions').filter({ hasText: 'Your current employer:' });
  await expect(employer.locator('[data-read-state="failed"]')).toHaveAttribute('title', "Couldn't load your work history: History is locked");
  await expect(page.getByRole('button', { name: 'Save & continue' })).toBeDisabled();
  await expect(page.getByText("Couldn't load your work history", { exact: true })).toBeVisible();
  await screenshots('setup-search-work-failed', { element: page.locator('.setup-step-body .card').nth(1) });
  await standin.control('reset', {});
  await employer.getByRole('button', { name: 'Try again' }).click();
  const card = page.getByTestId('setup-search-indeed');
  await card.getByLabel(/Job titles/).fill('Data Engineer');
  await expect(card.getByText('Unsaved')).toBeVisible();
  // Leaving with a card unsaved asks first.
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  const leave = page.getByRole('alertdialog', { name: 'Unsaved changes' });
  await leave.getByRole('button', { name: 'Stay' }).click();
  await expect(leave).toHaveCount(0);
  await expect(page.getByText('First-run setup · Step 3 of 4')).toBeVisible();
  await page.getByRole('button', { name: 'Add Harbor Analytics to never-apply companies' }).click();
  await expect(page.getByRole('button', { name: 'Add Harbor Analytics to never-apply companies' })).toHaveCount(0);
  await page.locator('#setup-never-titles').fill('Recruiter');
  await page.locator('#setup-never-titles').press('Enter');
  await expect(page.getByText('Already skipping: senior, staffing.')).toBeVisible();
  await checkA11y();
  await screenshots('setup-search');

  await page.getByRole('button', { name: 'Save & continue' }).click();
  await expectToast(page, 'Indeed filters saved — 1 job title active');
  await expectToast(page, '2 never-apply rules added');
  const rules = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === '/api/response-rules').map((r) => r.body);
  expect(rules).toEqual([
    expect.objectContaining({ rule_name: 'Never apply to Harbor Analytics', applies_to: 'job_filter' }),
    expect.objectContaining({ rule_name: 'Never apply to "Recruiter" roles' }),
  ]);

  // Step 4: ready.
  await expect(page.getByRole('heading', { name: "You're ready." })).toBeVisible();
  await expect(page.getByText('Checked before every application.')).toBeVisible();
  await expect(page.locator('.tile-card').filter({ hasText: 'Sites signed in' })).toContainText('1Indeed');
  await expect(page.locator('.tile-card').filter({ hasText: 'Never-apply rules' })).toContainText('4');
  await checkA11y();
  await screenshots('setup-ready');
  await page.getByRole('button', { name: 'Go to dashboard' }).click();
  await expect(page).toHaveURL(/\/$/);
  expect(await storageValue(page, 'corvane.setup.completed.v1')).toMatch(/^\d{4}-\d\d-\d\dT/);
  expect(await storageValue(page, 'corvane.setup.step')).toBeNull();
  expect(await storageValue(page, 'corvane.tutorial.dismissed.v1')).toBe('true');

  // The checklist: three steps done, and the first run starts from here.
  await page.getByRole('link', { name: 'Quickstart' }).click();
  await expect(page.getByRole('heading', { name: 'Welcome to Corvane.' })).toBeVisible();
  await expect(page.getByText('3 of 4 done.')).toBeVisible();
  const firstRun = page.getByRole('button', { name: /Start your first run\./ });
  await expect(firstRun).toContainText('Start now');
  await checkA11y();
  await screenshots('quickstart');
  await firstRun.click();
  const risk = page.getByRole('alertdialog', { name: 'Before you enable Indeed' });
  await risk.getByRole('button', { name: 'Enable Indeed' }).click();
  await expectToast(page, 'Indeed started — applying now.');
  await expect(firstRun).toContainText('Running now');
  await expect(page.getByText("You're set.")).toBeVisible();
});

test('"Take the tour" finishes the walkthrough and starts the tour from its first step', async ({ openApp }) => {
  const page = await openApp({ path: '/setup', storage: { ...FIRST_START, 'corvane.setup.step': '4' } });
  await expect(page.getByRole('heading', { name: "You're ready." })).toBeVisible();
  await page.getByRole('button', { name: 'Take the tour' }).click();
  await expect(page.getByText('The lay of the land.')).toBeVisible();
  expect(await storageValue(page, 'corvane.setup.completed.v1')).not.toBeNull();
  expect(await storageValue(page, 'corvane.setup.step')).toBeNull();
});

test('step 2 counts a board whose session expired as not signed in, as the dashboard does', async ({ openApp }) => {
  const page = await openApp({ path: '/setup', storage: { ...ACCEPTED_AGREEMENT, 'corvane.setup.step': '2' }, waitForShell: true });
  const glassdoor = page.getByTestId('setup-board-glassdoor');
  await expect(glassdoor.getByRole('button', { name: 'Open browser to sign in' })).toBeVisible();
  await expect(glassdoor).toContainText('Not signed in');
  await expect(page.getByTestId('setup-board-indeed')).toContainText('Session saved on this machine');
});
