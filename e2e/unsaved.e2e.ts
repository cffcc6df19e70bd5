import type { Page } from '@playwright/test';
import { ACCEPTED_AGREEMENT, expect, expectToast, type Standin, test } from './fixtures.ts';

const REQUIRED = [
  ['work_authorized', 'Are you legally authorized to work in the United States?', 'Yes'],
  ['requires_sponsorship', 'Will you now or in the future require visa sponsorship?', 'No'],
  ['age_18_plus', 'Are you at least 18 years old?', 'Yes'],
  ['criminal_history', 'Have you ever been convicted of a crime?', 'No'],
  ['background_check_consent', 'Do you consent to a background check if the employer requires one?', 'Yes'],
  ['drug_test_consent', 'Do you consent to a drug test if the employer requires one?', 'Yes'],
] as const;

async function bodiesOf(standin: Standin, method: string, path: string): Promise<unknown[]> {
  return (await standin.requests()).filter((r) => r.method === method && r.path === path).map((r) => r.body);
}

async function answerRequired(page: Page) {
  for (const [, question, answer] of REQUIRED) {
    await page.getByRole('group', { name: question, exact: true }).getByRole('button', { name: answer }).click();
  }
}

const leaveQuestion = (page: Page) => page.getByRole('alertdialog', { name: 'Unsaved changes' });

/** Leaves by the sidebar, is asked, and stays. */
async function askedOnLeaving(page: Page, item: string) {
  const before = page.url();
  await page.getByRole('navigation').getByRole('link', { name: item, exact: true }).click();
  await expect(leaveQuestion(page)).toContainText('Save them first, or leave without saving?');
  await leaveQuestion(page).getByRole('button', { name: 'Stay' }).click();
  await expect(leaveQuestion(page)).toHaveCount(0);
  expect(page.url()).toBe(before);
}

test('setup step 1 is finished from "Fix": "Save preferences" also saves the answered questions', async ({ openApp, standin }) => {
  await standin.setState({
    background: { sensitive: Object.fromEntries(REQUIRED.map(([key]) => [key, null])) },
  });
  const page = await openApp({ path: '/setup', storage: { ...ACCEPTED_AGREEMENT, 'corvane.setup.step': '1' }, waitForShell: true });
  await page.getByRole('link', { name: 'Fix Required application questions' }).click();
  await expect(page).toHaveURL(/\/background\?tab=preferences$/);

  const questions = page.getByRole('region', { name: /Required application questions/ });
  await expect(questions.getByText('Needs answer')).toHaveCount(6);
  await answerRequired(page);
  await expect(questions.getByText('Unsaved changes')).toBeVisible();
  await page.getByRole('button', { name: 'Save preferences' }).click();
  await expectToast(page, 'Answers saved — you can now start applying.');
  await expectToast(page, 'Preferences saved');
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  expect(await bodiesOf(standin, 'POST', '/api/application-preferences/sensitive')).toEqual([
    expect.objectContaining({ work_authorized: true, requires_sponsorship: false, age_18_plus: true, criminal_history: false }),
  ]);

  await page.getByRole('link', { name: 'Back to the walkthrough' }).click();
  await expect(page.getByText('All set — the bot has what it needs.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Next' })).toBeEnabled();
});

test('answers that fail to save keep their marker, and leaving asks first', async ({ openApp, standin, screenshots }) => {
  await standin.setState({
    background: { sensitive: Object.fromEntries(REQUIRED.map(([key]) => [key, null])) },
  });
  await standin.script({ path: '/api/application-preferences/sensitive', method: 'POST', status: 422, detail: 'answers are locked' });
  const page = await openApp({ path: '/background?tab=preferences', waitForShell: true });
  await answerRequired(page);
  await page.getByRole('button', { name: 'Save answers' }).click();
  await expectToast(page, 'Could not save your answers. answers are locked.');
  const questions = page.getByRole('region', { name: /Required application questions/ });
  await expect(questions.getByText('Unsaved changes')).toBeVisible();
  await expect(questions.getByText('All required questions answered')).toBeVisible();
  await screenshots('background-preferences-unsaved');

  await askedOnLeaving(page, 'Dashboard');
  await page.getByRole('button', { name: 'Save answers' }).click();
  await expectToast(page, 'Answers saved — you can now start applying.');
  await expect(questions.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
});

for (const [tab, title, field, edited] of [
  ['projects', 'Projects', 'Name', 'Trailhead 2'],
  ['certifications', 'Certifications', 'Name', 'AWS Certified Developer'],
] as const) {
  test(`${title}: removing one card keeps unsaved edits on another, which shows its marker and guards leaving`, async ({
    openApp,
    standin,
  }) => {
    await standin.setState({
      background: {
        [tab]:
          tab === 'projects'
            ? [
                { id: 41, name: 'Trailhead', description: '', technologies: [], url: null },
                { id: 42, name: 'Old thing', description: '', technologies: [], url: null },
              ]
            : [
                { id: 31, name: 'AWS', issuer: null, issue_date: null, expiry_date: null, credential_id: null, credential_url: null },
                { id: 32, name: 'Old thing', issuer: null, issue_date: null, expiry_date: null, credential_id: null, credential_url: null },
              ],
      },
    });
    const page = await openApp({ path: `/background?tab=${tab}`, waitForShell: true });
    const cards = page.locator('.entry-card');
    await expect(cards).toHaveCount(2);
    await expect(page.getByText('Unsaved changes')).toHaveCount(0);

    await cards.nth(0).getByLabel(field, { exact: true }).fill(edited);
    await expect(page.getByText('Unsaved changes')).toBeVisible();
    await page.getByRole('button', { name: 'Remove Old thing' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Remove' }).click();
    await expectToast(page, 'Removed Old thing.');
    // The removal reads the list again; the edit stays.
    await expect.poll(async () => (await standin.requests()).filter((r) => r.method === 'GET' && r.path.endsWith(`/${tab}`)).length).toBeGreaterThan(1);
    await expect(cards).toHaveCount(1);
    await expect(cards.nth(0).getByLabel(field, { exact: true })).toHaveValue(edited);

    await askedOnLeaving(page, 'Dashboard');
    await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
    await leaveQuestion(page).getByRole('button', { name: 'Leave' }).click();
    await expect(page).toHaveURL(/\/$/);
  });
}

test('a half-typed new rule and an edited board configuration ask before the sidebar leaves them', async ({ openApp }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await page.getByRole('button', { name: 'Add a rule' }).click();
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByPlaceholder('Value').fill('Acme');
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  await askedOnLeaving(page, 'Pipeline');
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await leaveQuestion(page).getByRole('button', { name: 'Leave' }).click();
  await expect(page).toHaveURL(/\/$/);

  await page.getByTitle('Open Dice').click();
  await expect(page).toHaveURL(/\/platforms\/dice\/config$/);
  await expect(page.getByLabel(/^Job titles/)).toBeEnabled();
  await page.getByLabel(/^Job titles/).fill('Data Engineer');
  await askedOnLeaving(page, 'Scheduling');
  // Back asks as well.
  await page.goBack();
  await expect(leaveQuestion(page)).toBeVisible();
  await leaveQuestion(page).getByRole('button', { name: 'Leave' }).click();
  await expect(page).toHaveURL(/\/$/);
});

test('saved answers: a half-written new answer and an edited one show their marker, and leaving or reloading asks first', async ({
  openApp,
  page,
  screenshots,
}) => {
  await openApp({ path: '/background?tab=answers', waitForShell: true });
  await page.getByRole('button', { name: 'Add answer' }).click();
  const adding = page.getByRole('form', { name: 'Add an answer' });
  await expect(adding).toBeVisible();
  await expect(adding.getByText('Unsaved changes')).toHaveCount(0);
  await adding.getByLabel('Question').fill('What motivates you?');
  await expect(adding.getByText('Unsaved changes')).toBeVisible();
  await screenshots('library-add-unsaved');
  await askedOnLeaving(page, 'Dashboard');

  // A reload asks through the window's own prompt; declining it keeps what was typed.
  const prompt = page.waitForEvent('dialog');
  void page.evaluate(() => location.reload()).catch(() => undefined);
  const dialog = await prompt;
  expect(dialog.type()).toBe('beforeunload');
  await dialog.dismiss();
  await expect(adding.getByLabel('Question')).toHaveValue('What motivates you?');
  await adding.getByRole('button', { name: 'Cancel' }).click();

  const salary = page.getByRole('listitem').filter({ has: page.getByRole('heading', { name: 'What are your salary expectations?', exact: true }) });
  await salary.getByRole('button', { name: 'Edit answer' }).click();
  const editing = page.getByRole('form', { name: 'Edit answer' });
  const stored = await editing.getByLabel('Answer').inputValue();
  await expect(editing.getByText('Unsaved changes')).toHaveCount(0);
  await editing.getByLabel('Answer').fill('Open to discussion.');
  await expect(editing.getByText('Unsaved changes')).toBeVisible();
  await askedOnLeaving(page, 'Pipeline');
  // Typed back to what is stored, the form holds nothing unsaved.
  await editing.getByLabel('Answer').fill(stored);
  await expect(editing.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
  await expect(leaveQuestion(page)).toHaveCount(0);
});

test("a board's daily cap and jobs per run: an edit shows \"Unsaved\" on its card, and leaving asks first", async ({ openApp, standin, screenshots }) => {
  void standin;
  const page = await openApp({ path: '/platforms/dice/config', waitForShell: true });
  const cap = page.getByRole('region', { name: 'Daily application cap' });
  const perRun = page.getByRole('region', { name: 'Jobs per run' });
  await expect(cap.getByText('Daily cap — today 0 / 15')).toBeVisible();
  await expect(perRun.getByRole('spinbutton')).toBeEnabled();
  await expect(page.getByText('Unsaved', { exact: true })).toHaveCount(0);

  await cap.getByRole('spinbutton').fill('40');
  await expect(cap.getByText('Unsaved', { exact: true })).toBeVisible();
  await perRun.getByRole('spinbutton').fill('30');
  await expect(perRun.getByText('Unsaved', { exact: true })).toBeVisible();
  await screenshots('platform-config-unsaved');
  await askedOnLeaving(page, 'Dashboard');

  await cap.getByRole('button', { name: 'Save cap' }).click();
  await expectToast(page, 'Cap set to 40/day.');
  await expect(cap.getByText('Daily cap — today 0 / 40')).toBeVisible();
  await expect(cap.getByText('Unsaved', { exact: true })).toHaveCount(0);
  await expect(perRun.getByRole('spinbutton'), 'the other card keeps its edit').toHaveValue('30');
  await askedOnLeaving(page, 'Dashboard');

  // Typed back to what is stored (no value of its own), the card holds nothing unsaved.
  await perRun.getByRole('spinbutton').fill('');
  await expect(page.getByText('Unsaved', { exact: true })).toHaveCount(0);
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
  await expect(leaveQuestion(page)).toHaveCount(0);
});

test('an edited writing sample shows its mark; another tab of the page keeps it without asking, leaving asks', async ({ openApp, page }) => {
  await openApp({ path: '/settings/ai-voice', waitForShell: true });
  const first = page.getByLabel(/^Sample 1/);
  await expect(first).toHaveValue(/^I like problems/);
  const stored = await first.inputValue();
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByRole('button', { name: 'Add another sample (3/5)' }).click();
  await expect(page.getByText('Unsaved changes'), 'an empty field changes nothing saved').toHaveCount(0);

  const edited = `${stored} Then I write it down.`;
  await first.fill(edited);
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  await page.getByRole('tab', { name: 'Cover letters' }).click();
  await expect(page).toHaveURL(/\/generators$/);
  await expect(leaveQuestion(page)).toHaveCount(0);
  await page.getByRole('tab', { name: 'AI Voice' }).click();
  await expect(first).toHaveValue(edited);
  await askedOnLeaving(page, 'Dashboard');

  await first.fill(stored);
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
});

test('e-mail reply rules: a half-typed new rule and an edited one show their mark, and leaving asks first', async ({ openApp, page, screenshots }) => {
  await openApp({ path: '/email', waitForShell: true });
  const view = (name: string) => page.getByRole('group', { name: 'Email replies view' }).getByRole('button', { name });
  await view('Rules').click();
  await page.getByRole('button', { name: 'Add rule' }).click();
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByLabel('Name', { exact: true }).fill('Thank recruit');
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  // Another view and back: the form still holds what was typed.
  await view('History').click();
  await view('Rules').click();
  await expect(page.getByLabel('Name', { exact: true })).toHaveValue('Thank recruit');
  await screenshots('email-rule-unsaved');
  await askedOnLeaving(page, 'Dashboard');
  await page.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);

  const rule = page.getByRole('list', { name: 'Reply rules' }).getByRole('listitem').first();
  await rule.getByRole('button', { name: 'Edit rule' }).click();
  const content = rule.getByLabel('Rule content');
  const stored = await content.inputValue();
  await content.fill(`${stored} Keep it short.`);
  await expect(rule.getByText('Unsaved changes')).toBeVisible();
  await askedOnLeaving(page, 'Dashboard');
  await content.fill(stored);
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
  await expect(page).toHaveURL(/\/$/);
});
