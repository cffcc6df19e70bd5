// The saved answers library and the /qa forwards.
import type { Page } from '@playwright/test';
import { expect, expectToast, holdCalls, test, type Standin } from './fixtures.ts';

const LIBRARY = '/api/qa-library';

/** The calls the page made to a path (and method), with their bodies. */
async function callsTo(standin: Standin, method: string, path: string) {
  return (await standin.requests()).filter((r) => r.method === method && r.path === path);
}

const card = (page: Page, question: string) => page.getByRole('listitem').filter({ has: page.getByRole('heading', { name: question, exact: true }) });
const confirmWith = (page: Page, label: string) => page.getByRole('alertdialog').getByRole('button', { name: label, exact: true }).click();

test.describe('the /qa forwards', () => {
  for (const [from, to, shows] of [
    ['/qa?tab=ai-cache', '/assistant?tab=auto', 'Where these come from'],
    ['/qa?tab=ask', '/assistant?tab=helper', 'Add Q&A'],
    ['/qa?tab=manual', '/assistant?tab=helper', 'Add Q&A'],
    ['/qa?tab=library', '/background?tab=answers', 'Pre-answer the questions job applications keep asking. The bot uses these on your behalf.'],
    ['/qa', '/background?tab=answers', 'Pre-answer the questions job applications keep asking. The bot uses these on your behalf.'],
  ] as const) {
    test(`${from} replaces itself by ${to}`, async ({ openApp, page, baseURL }) => {
      await openApp({ path: '/assistant?tab=review', waitForShell: true });
      await page.goto(from);
      await expect(page).toHaveURL(`${baseURL}${to}`);
      await expect(page.getByText(shows, { exact: true }).first()).toBeVisible();
      await page.goBack();
      await expect(page).toHaveURL(`${baseURL}/assistant?tab=review`);
    });
  }
});

test.describe('saved answers library', () => {
  test('adds an entry, edits one and pauses one, keeping the stored count only when pausing', async ({ openApp, standin, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await expect(page.getByText('9 of 12 answers', { exact: true })).toBeVisible();

    await page.getByRole('button', { name: 'Add answer' }).click();
    const form = page.getByRole('form', { name: 'Add an answer' });
    const save = form.getByRole('button', { name: 'Save', exact: true });
    await form.getByLabel('Question').fill('What motivates you?');
    await expect(save).toBeDisabled();
    await form.getByLabel('Answer').fill('Shipping things people use.');
    await form.getByLabel('Category').selectOption('strengths');
    await form.getByRole('textbox', { name: 'Tags' }).fill('drive');
    await form.getByRole('textbox', { name: 'Tags' }).press('Enter');
    await save.click();
    await expectToast(page, 'Answer added to your library');
    await expect(form).toHaveCount(0);
    const [created] = await callsTo(standin, 'POST', LIBRARY);
    expect(created.body).toEqual({ question: 'What motivates you?', answer: 'Shipping things people use.', category: 'strengths', tags: ['drive'], active: true });
    await page.getByRole('searchbox', { name: 'Search answers' }).fill('motivates');
    await expect(card(page, 'What motivates you?')).toBeVisible();
    await page.getByRole('searchbox', { name: 'Search answers' }).fill('');

    const salary = card(page, 'What are your salary expectations?');
    // Another writer changes its answer: pausing writes the whole entry, over the answer as stored now.
    await standin.control('store', { read: `${LIBRARY}?include_inactive=true&limit=500`, at: ['qa_pairs', 3, 'answer'], value: 'Changed elsewhere.' });
    await salary.getByRole('button', { name: 'Deactivate' }).click();
    await expectToast(page, 'Answer paused');
    // Paused entries leave the list until "Show inactive" is ticked.
    await expect(salary).toHaveCount(0);
    await page.getByLabel('Show inactive').check();
    await card(page, 'What are your salary expectations?').getByRole('button', { name: 'Edit answer' }).click();
    const editor = page.getByRole('form', { name: 'Edit answer' });
    await editor.getByLabel('Answer').fill('Open to discussing a fair range.');
    await editor.getByRole('button', { name: 'Save', exact: true }).click();
    await expectToast(page, 'Answer saved');
    await expect(card(page, 'What are your salary expectations?')).toContainText('Open to discussing a fair range.');

    const updates = (await callsTo(standin, 'PUT', `${LIBRARY}/4`)).map((r) => r.body as Record<string, unknown>);
    expect(updates.map((b) => [b.active, b.usageCount, b.answer])).toEqual([
      [false, 21, 'Changed elsewhere.'],
      [false, 0, 'Open to discussing a fair range.'],
    ]);
  });

  test('an answer removed elsewhere while open: said and kept when typed into, closed when not, added again only on request', async ({
    openApp,
    standin,
    page,
    checkA11y,
    screenshots,
  }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    const removeElsewhere = (id: number) => standin.api('DELETE', `${LIBRARY}/${id}`);
    const stored = async () => (await standin.api<{ qa_pairs: { answer: string }[] }>('GET', `${LIBRARY}?include_inactive=true&limit=500`)).qa_pairs;
    const editor = page.getByRole('form', { name: 'Edit answer' });
    const save = editor.getByRole('button', { name: 'Save', exact: true });
    const notice = page.getByRole('status').filter({ hasText: 'This entry was removed elsewhere.' });
    const sent = async () => (await standin.requests()).filter((r) => r.method === 'PUT' || (r.method === 'POST' && r.path === LIBRARY));

    // Untouched: the editor closes and nothing is sent.
    await card(page, 'What is your greatest strength?').getByRole('button', { name: 'Edit answer' }).click();
    await removeElsewhere(2);
    await save.click();
    await expect(editor).toHaveCount(0);
    await expect(card(page, 'What is your greatest strength?')).toHaveCount(0);

    // Typed into: said where it stood, the typing kept, and Save waits for the user's choice.
    await card(page, 'Why do you want to work here?').getByRole('button', { name: 'Edit answer' }).click();
    await editor.getByLabel('Answer').fill('Typed while it was removed.');
    await removeElsewhere(1);
    await save.click();
    await expect(notice).toBeVisible();
    await expect(editor.getByLabel('Answer')).toHaveValue('Typed while it was removed.');
    await expect(save).toBeDisabled();
    expect(await sent()).toEqual([]);
    await checkA11y();
    await screenshots('answers-removed-elsewhere');
    await notice.getByRole('button', { name: 'Add it again' }).click();
    await save.click();
    await expectToast(page, 'Answer added to your library');
    await expect(editor).toHaveCount(0);
    expect((await stored()).filter((e) => e.answer === 'Typed while it was removed.')).toHaveLength(1);

    // Removed while its update is under way: the answer that it is gone says so alike; "Discard" lets it go.
    await card(page, 'What are your salary expectations?').getByRole('button', { name: 'Edit answer' }).click();
    await editor.getByLabel('Answer').fill('Typed before the update.');
    const held = await holdCalls(page, `**${LIBRARY}/4`);
    const update = page.waitForRequest((r) => r.method() === 'PUT' && r.url().endsWith(`${LIBRARY}/4`));
    await save.click();
    await update;
    await removeElsewhere(4);
    await held.release();
    await expect(notice).toBeVisible();
    await expect(editor.getByLabel('Answer')).toHaveValue('Typed before the update.');
    await notice.getByRole('button', { name: 'Discard' }).click();
    await expect(editor).toHaveCount(0);
    await expect(card(page, 'What are your salary expectations?')).toHaveCount(0);
    expect((await stored()).some((e) => e.answer.startsWith('Typed before'))).toBe(false);
  });

  test('a double click on "Save" adds one entry', async ({ openApp, standin, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await page.getByRole('button', { name: 'Add answer' }).click();
    const form = page.getByRole('form', { name: 'Add an answer' });
    await form.getByLabel('Question').fill('What motivates you?');
    await form.getByLabel('Answer').fill('Shipping things people use.');
    const create = await holdCalls(page, `**${LIBRARY}`);
    await form.getByRole('button', { name: 'Save', exact: true }).dblclick();
    await create.release();
    await expectToast(page, 'Answer added to your library');
    expect(await callsTo(standin, 'POST', LIBRARY)).toHaveLength(1);
  });

  test('pausing two answers at once: each card waits for its own call and reports its own outcome', async ({ openApp, standin, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await standin.script({ path: `${LIBRARY}/1`, method: 'PUT', status: 409, detail: 'Locked' });
    const why = card(page, 'Why do you want to work here?');
    const salary = card(page, 'What are your salary expectations?');
    const whyCall = await holdCalls(page, `**${LIBRARY}/1`);
    const salaryCall = await holdCalls(page, `**${LIBRARY}/4`);
    await why.getByRole('button', { name: 'Deactivate' }).click();
    await salary.getByRole('button', { name: 'Deactivate' }).click();
    await expect(why.getByRole('button', { name: 'Deactivate' })).toBeDisabled();
    await expect(salary.getByRole('button', { name: 'Deactivate' })).toBeDisabled();

    await salaryCall.release();
    await expectToast(page, 'Answer paused');
    await expect(salary).toHaveCount(0);
    await expect(why.getByRole('button', { name: 'Deactivate' })).toBeDisabled();

    await whyCall.release();
    await expectToast(page, 'Failed: Locked. The answer was not paused.');
    await expect(why.getByRole('button', { name: 'Deactivate' })).toBeEnabled();
  });

  test('filters by search, category, both tags, inactive and covered entries', async ({ openApp, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    const shown = page.getByText(/^\d+ of \d+ answers$/);
    const search = page.getByRole('searchbox', { name: 'Search answers' });
    await expect(shown).toHaveText('9 of 12 answers');

    // A category only an entry uses is offered in its alphabetical place.
    const categories = page.getByRole('combobox', { name: 'Category' });
    await expect(categories.getByRole('option')).toHaveText([
      'All categories', 'Behavioral', 'Compensation', 'Experience', 'Logistics', 'Motivation', 'Other', 'Remote-work', 'Strengths', 'Technical',
    ]);
    await categories.selectOption('remote-work');
    await expect(shown).toHaveText('1 of 12 answers');
    await categories.selectOption('');

    const tags = page.getByRole('group', { name: 'Tags' });
    await tags.getByRole('button', { name: '#core' }).click();
    await expect(shown).toHaveText('3 of 12 answers');
    await tags.getByRole('button', { name: '#skills' }).click();
    await expect(shown).toHaveText('1 of 12 answers');
    await expect(card(page, 'Which programming languages do you know best?')).toBeVisible();
    await tags.getByRole('button', { name: 'clear' }).click();

    await search.fill('  RELOCATE ');
    await expect(page.getByText('Nothing matches.', { exact: true })).toBeVisible();
    await page.getByLabel('Show inactive').check();
    await expect(shown).toHaveText('1 of 12 answers');
    await search.fill('');

    await expect(page.getByText('2 questions already answered on your Profile or Preferences pages are hidden here to avoid duplicates.')).toBeVisible();
    await page.getByRole('button', { name: 'Show them' }).click();
    await expect(shown).toHaveText('12 of 12 answers');
    const sponsorship = card(page, 'Do you require visa sponsorship?');
    await expect(sponsorship.getByText('In Preferences', { exact: true })).toHaveAttribute('title', 'This question is already answered on your Preferences page');
  });

  test('a narrowed list of many answers still draws the rows just beyond the view', async ({ openApp, standin, page }) => {
    await standin.seed({ 'qa-library': 500 });
    await openApp({ path: '/qa/library', waitForShell: true });
    const shown = page.getByText(/^\d+ of 500 answers$/);
    await expect(shown).toBeVisible();
    const before = await shown.textContent();
    await page.getByRole('searchbox', { name: 'Search answers' }).fill('mentor the');
    await expect(shown).not.toHaveText(before!);

    const rows = page.getByRole('list', { name: 'Saved answers' }).locator(':scope > li');
    const lastInView = await rows.evaluateAll((items) =>
      Math.max(...items.filter((li) => li.getBoundingClientRect().top < innerHeight).map((li) => Number(li.getAttribute('aria-posinset')))),
    );
    await expect(rows.and(page.locator(`[aria-posinset="${lastInView + 1}"]`))).toBeAttached();
  });

  test('a bulk delete with one failure keeps only the failed entry selected and never deletes what the filters hide', async ({
    openApp,
    standin,
    page,
  }) => {
    await standin.script({ path: `${LIBRARY}/2`, method: 'DELETE', status: 409, detail: 'That answer is in use by a running application.' });
    await openApp({ path: '/qa/library', waitForShell: true });
    for (const q of ['Why do you want to work here?', 'What is your greatest strength?', 'What are your salary expectations?']) {
      await page.getByRole('checkbox', { name: `Select ${q}` }).check();
    }
    await expect(page.getByText('3 selected', { exact: true })).toBeVisible();
    await page.getByRole('button', { name: 'Delete selected' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('Delete 3 answers?');
    await confirmWith(page, 'Delete');
    await expectToast(page, 'Failed: That answer is in use by a running application. 1 of 3 answers was not deleted.');
    await expect(page.getByText('7 of 10 answers', { exact: true })).toBeVisible();
    await expect(page.getByText('1 selected', { exact: true })).toBeVisible();
    await expect(page.getByRole('checkbox', { name: 'Select What is your greatest strength?' })).toBeChecked();

    // A selected entry the search hides is left alone.
    await page.getByRole('checkbox', { name: 'Select Tell us about a project you are proud of.' }).check();
    await page.getByRole('searchbox', { name: 'Search answers' }).fill('project');
    await expect(page.getByText('1 selected', { exact: true })).toBeVisible();
    await page.getByRole('button', { name: 'Delete selected' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('Delete 1 answer?');
    await confirmWith(page, 'Delete');
    await expectToast(page, 'Deleted 1 answer');
    const deleted = (await standin.requests()).filter((r) => r.method === 'DELETE').map((r) => r.path);
    expect(deleted.sort()).toEqual([`${LIBRARY}/1`, `${LIBRARY}/10`, `${LIBRARY}/2`, `${LIBRARY}/4`]);
    await page.getByRole('searchbox', { name: 'Search answers' }).fill('');
    await expect(card(page, 'What is your greatest strength?')).toBeVisible();
  });

  test('starter questions follow the stored profession; without one the profile opens', async ({ openApp, standin, page, baseURL }) => {
    await standin.setState({ answers: { library: [] }, background: { profile: { current_job_title: 'Registered Nurse' } } });
    await openApp({ path: '/qa/library', waitForShell: true });
    await page.getByRole('button', { name: 'Generate starter questions for my profession' }).click();
    await expectToast(page, 'Added 3 starter questions for Registered Nurse.');
    await expect(card(page, 'Which units have you worked in?')).toBeVisible();

    await standin.setState({ answers: { library: [] }, background: { profile: { current_job_title: '' } } });
    await page.reload();
    await page.getByRole('button', { name: 'Generate starter questions for my profession' }).click();
    await expectToast(page, 'Add your job title to your profile first — starter questions follow your profession.');
    await expect(page).toHaveURL(`${baseURL}/background`);
  });

  test('one entry is deleted after asking, and "Remove them" drops the copies the profile already answers', async ({ openApp, standin, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    const shown = page.getByText(/^\d+ of \d+ answers$/);
    await expect(shown).toHaveText('9 of 12 answers');

    await card(page, 'What is your greatest strength?').getByRole('button', { name: 'Delete What is your greatest strength?' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('Delete "What is your greatest strength?"?');
    await confirmWith(page, 'Delete');
    await expectToast(page, 'Answer deleted');
    await expect(card(page, 'What is your greatest strength?')).toHaveCount(0);
    await expect(shown).toHaveText('8 of 11 answers');
    expect((await standin.requests()).filter((r) => r.method === 'DELETE').map((r) => r.path)).toEqual([`${LIBRARY}/2`]);

    const covered = page.getByRole('note').filter({ hasText: 'already answered on your Profile or Preferences pages' });
    await covered.getByRole('button', { name: 'Remove them' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('Remove duplicate questions?');
    await confirmWith(page, 'Remove duplicates');
    await expectToast(page, 'Removed 2 duplicate questions.');
    await expect(covered).toHaveCount(0);
    await expect(shown).toHaveText('8 of 9 answers');
    expect(await callsTo(standin, 'POST', `${LIBRARY}/remove-preference-covered`)).toHaveLength(1);
  });

  test('a refused delete keeps the entry and a failed "Remove them" keeps the copies, each saying why', async ({ openApp, standin, page }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await standin.script({ path: `${LIBRARY}/2`, method: 'DELETE', status: 409, detail: 'That answer is in use by a running application.' });
    await card(page, 'What is your greatest strength?').getByRole('button', { name: 'Delete What is your greatest strength?' }).click();
    await confirmWith(page, 'Delete');
    await expectToast(page, 'Failed: That answer is in use by a running application. The answer was not deleted.');
    await expect(card(page, 'What is your greatest strength?')).toBeVisible();

    await standin.script({ path: `${LIBRARY}/remove-preference-covered`, method: 'POST', status: 422, detail: 'Preferences are being saved' });
    await page.getByRole('button', { name: 'Remove them' }).click();
    await confirmWith(page, 'Remove duplicates');
    await expectToast(page, "Couldn't remove duplicates: Preferences are being saved");
    await expect(page.getByText('2 questions already answered on your Profile or Preferences pages are hidden here to avoid duplicates.')).toBeVisible();
    await expect(page.getByText(/^\d+ of \d+ answers$/)).toHaveText('9 of 12 answers');
  });

  test('the library is accessible and drawn in both themes', async ({ openApp, page, checkA11y, screenshots }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await page.getByRole('button', { name: 'Show them' }).click();
    await expect(card(page, 'Do you require visa sponsorship?')).toBeVisible();
    await page.getByRole('checkbox', { name: 'Select Why do you want to work here?' }).check();
    await checkA11y();
    await screenshots('answers-library');
  });
});
