import type { Page } from '@playwright/test';
import { expect, expectToast, filePickers, holdCalls, type Standin, test } from './fixtures.ts';

// Tab id, its label, and the heading its page shows.
const TABS = [
  ['profile', 'Profile', 'Your profile'],
  ['resume', 'Résumé & Cover Letter', 'Your résumé'],
  ['experience', 'Experience', 'Work history'],
  ['skills', 'Skills', 'Skills'],
  ['education', 'Education', 'Education'],
  ['certifications', 'Certifications', 'Certifications'],
  ['projects', 'Projects', 'Projects'],
  ['preferences', 'Preferences', 'Application preferences'],
  ['answers', 'Answers', 'Your answers'],
] as const;

const heading = (page: Page, name: string) => page.getByRole('heading', { level: 1, name, exact: true });

async function calls(standin: Standin, method: string, path: string) {
  return (await standin.requests()).filter((r) => r.method === method && r.path === path);
}

const pdf = (name: string, size = 2048) => ({ name, mimeType: 'application/pdf', buffer: Buffer.alloc(size, '%PDF-1.4 ') });

for (const [tab, label, title] of TABS) {
  test(`the ${label} tab draws, passes the accessibility check and is pictured in both themes`, async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: tab === 'profile' ? '/background' : `/background?tab=${tab}`, waitForShell: true });
    await expect(page.getByRole('tab', { name: label, exact: true })).toHaveAttribute('aria-selected', 'true');
    await expect(heading(page, title)).toBeVisible();
    await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
    await checkA11y();
    await screenshots(`background-${tab}`);
  });
}

test('each tab with a route of its own shows alone, without the tabs, and passes the accessibility check', async ({ openApp, checkA11y }) => {
  const page = await openApp({ path: '/', waitForShell: true });
  for (const [path, title] of [
    ['/profile', 'Your profile'],
    ['/resume', 'Your résumé'],
    ['/experience', 'Work history'],
    ['/education', 'Education'],
    ['/skills', 'Skills'],
    ['/preferences', 'Application preferences'],
  ] as const) {
    await page.goto(path);
    await expect(heading(page, title)).toBeVisible();
    await expect(page.getByRole('tablist')).toHaveCount(0);
    await expect(page.locator('[aria-busy="true"]')).toHaveCount(0);
    await checkA11y();
  }
});

test('tabs replace the address, and unsaved edits survive switching', async ({ openApp }) => {
  const page = await openApp({ path: '/background', waitForShell: true });
  await expect(page.getByLabel('Full name')).toHaveValue('Jordan Avery');
  const before = await page.evaluate(() => history.length);

  await page.getByLabel('Job title').fill('Staff Engineer');
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  await page.getByRole('tab', { name: 'Skills' }).click();
  await expect(page).toHaveURL(/\/background\?tab=skills$/);
  await expect(heading(page, 'Skills')).toBeVisible();
  await expect(page.getByLabel('Job title')).toBeHidden();

  await page.getByRole('tab', { name: 'Profile' }).click();
  await expect(page).toHaveURL(/\/background$/);
  await expect(page.getByLabel('Job title')).toHaveValue('Staff Engineer');
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  expect(await page.evaluate(() => history.length), 'switching tabs adds no history').toBe(before);

  // The salary type lives on the page only: no unsaved marker of its own.
  await page.getByLabel('Job title').fill('Senior Software Engineer');
  await expect(page.getByText('Unsaved changes')).toBeHidden();
  await page.getByLabel('Salary type').selectOption('Hourly');
  await expect(page.getByText('Unsaved changes')).toBeHidden();
});

test('saving the profile sends its twenty members, keeps a two-word first name and reads back', async ({ openApp, standin }) => {
  await standin.setState({ background: { profile: { first_name: 'Mary Ann', last_name: 'Lee' } } });
  const page = await openApp({ path: '/profile', waitForShell: true });
  await expect(page.getByLabel('Full name')).toHaveValue('Mary Ann Lee');
  await page.getByRole('textbox', { name: 'Location', exact: true }).fill('Asheville, NC');
  await page.getByLabel('Years of experience').fill('9.7');
  await page.getByRole('button', { name: 'Save profile' }).click();
  await expectToast(page, 'Profile saved');
  await expect(page.getByText('Unsaved changes')).toBeHidden();

  const [save] = await calls(standin, 'POST', '/api/user-profile');
  expect(Object.keys(save.body as object).sort()).toEqual(
    [
      'first_name', 'last_name', 'preferred_name', 'email', 'phone', 'phone_country_code', 'linkedin_url', 'street_address',
      'city', 'state', 'zip_code', 'country', 'nearby_cities', 'english_proficiency', 'languages_spoken', 'current_job_title',
      'years_of_experience', 'desired_salary', 'summary', 'reason_for_leaving',
    ].sort(),
  );
  expect(save.body).toMatchObject({ first_name: 'Mary Ann', last_name: 'Lee', city: 'Asheville', state: 'NC', years_of_experience: 9 });

  await page.reload();
  await expect(page.getByRole('textbox', { name: 'Location', exact: true })).toHaveValue('Asheville, NC');
  await expect(page.getByLabel('Years of experience')).toHaveValue('9');
  await expect(page.getByLabel('Full name')).toHaveValue('Mary Ann Lee');
});

test('while the profile has not loaded, it offers no empty form to save over it', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/user-profile', method: 'GET', status: 404, detail: 'Profile store unavailable' });
  const page = await openApp({ path: '/profile', waitForShell: true });
  await expect(page.getByText("Couldn't load your profile: Profile store unavailable")).toBeVisible();
  await expect(page.getByLabel('Email')).toHaveCount(0);
  const save = page.getByRole('button', { name: 'Save profile' });
  await expect(save).toBeDisabled();
  expect(await calls(standin, 'POST', '/api/user-profile')).toEqual([]);

  await page.getByRole('button', { name: 'Try again' }).click();
  await expect(page.getByText(/Couldn't load your profile/)).toBeHidden();
  await expect(page.getByLabel('Full name')).toHaveValue('Jordan Avery');
  await expect(save).toBeEnabled();
});

test('a refused profile save says why and keeps the edit', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/user-profile', method: 'POST', status: 409, detail: 'Settings file is locked' });
  const page = await openApp({ path: '/profile', waitForShell: true });
  await expect(page.getByLabel('Full name')).toHaveValue('Jordan Avery');
  await page.getByLabel('Email').fill('someone@example.com');
  await page.getByRole('button', { name: 'Save profile' }).click();
  await expectToast(page, 'Failed to save profile: Settings file is locked');
  await expect(page.getByLabel('Email')).toHaveValue('someone@example.com');
});

test('the required answers offer nothing to save over answers that did not load', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/application-preferences/sensitive', method: 'GET', status: 404, detail: 'gone' });
  const page = await openApp({ path: '/preferences', waitForShell: true });
  await expect(page.getByText("Couldn't load your answers: gone")).toBeVisible();
  await expect(page.getByRole('button', { name: 'Save answers' })).toHaveCount(0);
  expect(await calls(standin, 'POST', '/api/application-preferences/sensitive')).toEqual([]);
  await page.getByRole('button', { name: 'Try again' }).first().click();
  await expect(page.getByRole('button', { name: 'Save answers' })).toBeVisible();
});

test('a résumé upload lands in the versions and another version becomes the default', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/resume', waitForShell: true });
  await expect(page.getByText('1 saved version')).toBeVisible();

  // The drop zone is reached with Tab and opens the picker on Enter and on Space.
  const zone = page.getByRole('group', { name: 'Drop a résumé here' });
  const pickers = filePickers(page);
  for (const key of ['Enter', 'Space']) {
    await zone.focus();
    await expect(zone).toBeFocused();
    await page.keyboard.press(key);
    await pickers.next();
  }
  await page.getByTestId('resume-file').setInputFiles(pdf('Design Portfolio.pdf'));
  await expectToast(page, 'Uploaded Design Portfolio.pdf');
  await expect(page.getByText('2 saved versions')).toBeVisible();
  const { resumes } = await standin.api<{ resumes: { name: string; file_size: number }[] }>('GET', '/api/resumes');
  expect(resumes.map((r) => [r.name, r.file_size])).toEqual([
    ['General', expect.any(Number)],
    ['Design Portfolio', 2048],
  ]);

  await page.getByRole('button', { name: 'Set Design Portfolio as default' }).click();
  await expectToast(page, '"Design Portfolio" is now your default');
  await expect(page.getByRole('button', { name: 'Set General as default' })).toBeVisible();
  await expect(page.locator('section', { hasText: 'Currently active' }).getByText('Design Portfolio', { exact: true })).toBeVisible();
});

test('files over 10 MB and files that are no PDF are refused before sending', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/resume', waitForShell: true });
  await page.getByTestId('resume-file').setInputFiles(pdf('huge.pdf', 10 * 1024 * 1024 + 1));
  await expectToast(page, 'huge.pdf is larger than 10 MB — choose a smaller file.');
  await page.getByTestId('resume-file').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hi') });
  await expectToast(page, 'Résumés must be a PDF — job boards require it.');
  await page.getByTestId('cover-letter-file').setInputFiles(pdf('letter.pdf', 10 * 1024 * 1024 + 1));
  await expectToast(page, 'Upload failed: letter.pdf is larger than 10 MB — choose a smaller file.');
  const uploads = (await standin.requests()).filter((r) => r.method === 'POST');
  expect(uploads).toEqual([]);
});

test('auto-populate: review, apply and the result, with the profile form taking what was applied', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/background', waitForShell: true });
  // An unrelated unsaved edit on the Profile tab.
  await page.locator('#profile-section-personal').getByRole('button', { name: 'Show optional fields (1)' }).click();
  await page.getByLabel('Preferred name').fill('Jo');

  await page.getByRole('button', { name: 'Auto-populate from resume' }).click();
  const dialog = page.getByRole('dialog', { name: 'Auto-populate from Resume' });
  await expect(dialog.getByText('Personal Info (6)')).toBeVisible();
  // Only contact fields that would fill an empty value start unselected: Phone
  // replaces a saved number, so it keeps the backend's choice.
  await expect(dialog.getByRole('checkbox', { name: 'Apply Phone' })).toBeChecked();
  await expect(dialog.getByText('10 items selected to apply')).toBeVisible();
  await dialog.getByRole('checkbox', { name: 'Apply Phone' }).uncheck();
  await dialog.getByRole('textbox', { name: 'New Current Job Title' }).fill('Principal Engineer');
  await dialog.getByRole('button', { name: 'Apply Selected' }).click();

  await expect(dialog.getByRole('heading', { name: 'Applied to your profile' })).toBeVisible();
  await expect(dialog.getByText(/^Added 3 profile fields, 2 skills, 1 work entry, 1 education entry, 1 certification, 1 project\. Skipped 3 already-set or duplicate\./)).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Answers tab' })).toBeVisible();
  const [apply] = await calls(standin, 'POST', '/api/user-profile/resume/auto-populate/apply');
  expect(apply.body).toMatchObject({ plan_id: expect.any(String), plan: { profile_diffs: expect.arrayContaining([expect.objectContaining({ field: 'current_job_title', new_value: 'Principal Engineer' })]) } });
  await dialog.getByRole('button', { name: 'Done' }).click();
  await expect(dialog).toBeHidden();

  // The applied values reach the form; the unsaved edit stays.
  await expect(page.getByLabel('Job title')).toHaveValue('Principal Engineer');
  await expect(page.getByLabel('Preferred name')).toHaveValue('Jo');
  await page.getByRole('button', { name: 'Save profile' }).click();
  await expectToast(page, 'Profile saved');
  const saves = await calls(standin, 'POST', '/api/user-profile');
  expect(saves.at(-1)!.body).toMatchObject({ current_job_title: 'Principal Engineer', preferred_name: 'Jo', city: 'Raleigh' });
});

test('auto-populate: a failed read offers the ways out, a missing file its own', async ({ openApp, standin }) => {
  await standin.script({ path: '/api/user-profile/resume/auto-populate/preview', status: 422, detail: 'The PDF has no text layer' });
  const page = await openApp({ path: '/resume', waitForShell: true });
  await page.getByRole('button', { name: 'Auto-populate from résumé' }).click();
  const dialog = page.getByRole('dialog', { name: 'Auto-populate from Resume' });
  await expect(dialog.getByText('Couldn’t read your resume')).toBeVisible();
  await expect(dialog.getByText('The PDF has no text layer')).toBeVisible();
  await expect(dialog.getByRole('button', { name: 'Preview a file without saving' })).toBeVisible();

  await standin.script({ path: '/api/user-profile/resume/auto-populate/preview', status: 404, detail: 'gone' });
  await dialog.getByRole('button', { name: 'Try the saved resume again' }).click();
  await expect(dialog.getByText('Your saved resume is missing')).toBeVisible();

  // Previewing a file reads it without saving it.
  await dialog.getByTestId('auto-populate-preview-file').setInputFiles({ name: 'sam-lee-designer.docx', mimeType: 'application/octet-stream', buffer: Buffer.from('PK') });
  await expect(dialog.getByRole('textbox', { name: 'New Current Job Title' })).toHaveValue('Designer');
  expect(await calls(standin, 'POST', '/api/resumes')).toEqual([]);
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
});

test('saving work history walks the list; an entry the backend does not confirm stays unsaved and is created once later', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/experience', waitForShell: true });
  await expect(page.getByRole('heading', { name: 'Senior Software Engineer' })).toBeVisible();
  for (const [n, title] of [
    [3, 'Intern'],
    [4, 'Teaching Assistant'],
  ] as const) {
    await page.getByRole('button', { name: 'Add a role' }).click();
    await page.getByRole('textbox', { name: 'Position', exact: true }).nth(n - 1).fill(title);
    await page.getByRole('textbox', { name: 'Company', exact: true }).nth(n - 1).fill('Campus Labs');
  }
  // The first create answers without an id (and creates nothing).
  await standin.script({ path: '/api/user-profile/work-experience', method: 'POST', body: { success: true } });
  await page.getByRole('button', { name: 'Save work history' }).click();
  await expectToast(page, "1 entry didn't save — still shown as unsaved. (1 added, 2 updated.)");
  await expect(page.locator('.entry-card', { hasText: 'Unsaved' })).toHaveCount(1);

  await page.getByRole('button', { name: 'Save work history' }).click();
  await expectToast(page, 'Saved — 1 added, 3 updated.');
  const { experiences } = await standin.api<{ experiences: { title: string }[] }>('GET', '/api/user-profile/work-experience');
  expect(experiences.map((e) => e.title)).toEqual(['Senior Software Engineer', 'Software Engineer', 'Teaching Assistant', 'Intern']);
  await expect(page.locator('.entry-card', { hasText: 'Unsaved' })).toHaveCount(0);
});

test.describe('a card removed elsewhere', () => {
  // Each card list: its route, its calls, the list's member, its save button and a second record for it.
  const LISTS = [
    ['work history', '/experience', '/api/user-profile/work-experience', 'experiences', 'Save work history', { company: 'Acme', position: 'Intern' }],
    ['education', '/education', '/api/user-profile/education', 'education', 'Save education', { institution: 'Duke University', start_year: '2018' }],
    ['certifications', '/background?tab=certifications', '/api/user-profile/certifications', 'certifications', 'Save certifications', { name: 'CKA' }],
    ['projects', '/background?tab=projects', '/api/user-profile/projects', 'projects', 'Save projects', { name: 'Ledger Lite' }],
  ] as const;

  for (const [name, route, path, member, saveLabel, another] of LISTS) {
    test(`${name}: one typed into is said where it stood and kept, one untouched goes, and only "Add it again" creates it`, async ({ openApp, standin }) => {
      const stored = async () => (await standin.api('GET', path))[member] as Array<Record<string, unknown>>;
      if ((await stored()).length < 2) await standin.api('POST', path, another);
      const [typedInto, untouched, ...others] = await stored();
      const page = await openApp({ path: route, waitForShell: true });
      const cards = page.locator('.entry-card');
      await expect(cards).toHaveCount(2 + others.length);
      const field = cards.first().getByRole('textbox').first();
      const typed = `${await field.inputValue()} (typed here)`;
      await field.fill(typed);

      await standin.api('DELETE', `${path}/${String(typedInto.id)}`);
      await standin.api('DELETE', `${path}/${String(untouched.id)}`);
      const before = (await standin.requests()).length;
      await page.getByRole('button', { name: saveLabel }).click();
      await expectToast(page, /^1 entry removed elsewhere was not saved\./);
      await expect(cards).toHaveCount(1 + others.length);
      await expect(cards.first()).toContainText('This entry was removed elsewhere.');
      await expect(cards.first().getByRole('textbox').first()).toHaveValue(typed);
      const created = (await standin.requests()).slice(before).filter((r) => r.method === 'POST' || r.path.endsWith(`/${String(typedInto.id)}`));
      expect(created, 'nothing sent for the removed card').toEqual([]);

      await cards.first().getByRole('button', { name: 'Add it again' }).click();
      await expect(cards.first()).toContainText('Unsaved');
      await page.getByRole('button', { name: saveLabel }).click();
      await expectToast(page, /^Saved — 1 added/);
      const after = await stored();
      expect([after.length, after.filter((r) => Object.values(r).includes(typed)).length]).toEqual([1 + others.length, 1]);
      await expect(cards.filter({ hasText: 'Unsaved' })).toHaveCount(0);
    });
  }

  test('a role removed while its update is under way is said where it stood, in both themes, and let go on discard', async ({
    openApp,
    standin,
    checkA11y,
    screenshots,
  }) => {
    const page = await openApp({ path: '/experience', waitForShell: true });
    const cards = page.locator('.entry-card');
    await expect(cards).toHaveCount(2);
    await cards.first().getByLabel('Description').fill('Led the ingest team — typed here.');
    // The save reads the list (the role is there), then another writer removes it before its update lands.
    const held = await holdCalls(page, '**/api/user-profile/work-experience/11');
    const update = page.waitForRequest((r) => r.method() === 'PUT' && r.url().endsWith('/work-experience/11'));
    await page.getByRole('button', { name: 'Save work history' }).click();
    await update;
    await standin.api('DELETE', '/api/user-profile/work-experience/11');
    await held.release();
    await expectToast(page, '1 entry removed elsewhere was not saved. (1 updated.)');
    await expect(cards.first()).toContainText('This entry was removed elsewhere.');
    await expect(cards.first().getByLabel('Description')).toHaveValue('Led the ingest team — typed here.');
    await expect(page.getByText('Unsaved changes')).toBeVisible();
    await checkA11y();
    await screenshots('background-experience-removed-elsewhere');

    await cards.first().getByRole('button', { name: 'Discard' }).click();
    await expect(cards).toHaveCount(1);
    await expect(page.getByText('Unsaved changes')).toHaveCount(0);
    expect(((await standin.api('GET', '/api/user-profile/work-experience')).experiences as unknown[]).length).toBe(1);
  });
});

test('education dates in red block the save; the completeness report follows the save', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/education', waitForShell: true });
  await page.getByLabel('Start (year-month)').fill('2013-13');
  await page.getByRole('button', { name: 'Save education' }).click();
  await expectToast(page, 'Fix the dates marked in red first. Use year and month, like 2018-08, or just the year.');
  await expect(page.getByText('Use year and month, like 2018-08, or just the year.', { exact: true })).toBeVisible();
  expect(await calls(standin, 'PUT', '/api/user-profile/education/21')).toEqual([]);

  const before = (await calls(standin, 'GET', '/api/user-profile/completeness')).length;
  await page.getByLabel('Start (year-month)').fill('2013');
  await page.getByRole('button', { name: 'Save education' }).click();
  await expectToast(page, 'Saved — 1 updated.');
  await expect.poll(async () => (await calls(standin, 'GET', '/api/user-profile/completeness')).length).toBeGreaterThan(before);
});

test('a project card asks for its name, description, technologies and address, in that order', async ({ openApp }) => {
  const page = await openApp({ path: '/background?tab=projects', waitForShell: true });
  await expect(heading(page, 'Projects')).toBeVisible();
  await page.getByRole('button', { name: 'Add a project' }).click();
  const card = page.getByRole('region', { name: /^Project \d+$/ }).last();
  const labels = await card.locator('.entry-fields label').evaluateAll((els) => els.map((e) => e.textContent?.trim()));
  expect(labels).toEqual(['Name', 'Description', 'Technologies (comma-separated)', 'URL (optional)']);
});

test.describe('skills', () => {
  // The demo store holds six skills; PostgreSQL (53) and Docker (54) have no years.
  const chip = (page: Page, name: string) => page.locator('.chip').filter({ has: page.locator('.chip-main', { hasText: new RegExp(`^${name}`) }) });
  const confirm = (page: Page) => page.getByRole('alertdialog');

  test('a skill is added, a duplicate refused, its years set, the missing years set at once, and it is removed', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/skills', waitForShell: true });
    await expect(page.getByRole('heading', { name: 'Your skills (6)' })).toBeVisible();

    await page.getByLabel('Skill name').fill('  Kubernetes ');
    await page.getByLabel('Category').selectOption('Tools');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    await expectToast(page, 'Added "Kubernetes"');
    await expect(page.getByRole('heading', { name: 'Your skills (7)' })).toBeVisible();
    await expect(page.locator('.skill-group').filter({ has: page.getByRole('heading', { name: 'Tools' }) })).toContainText('Kubernetes');
    await page.getByLabel('Skill name').fill('python');
    await page.getByLabel('Skill name').press('Enter');
    await expect(page.getByText('"python" is already in your skills.')).toBeVisible();
    expect((await calls(standin, 'POST', '/api/user-skills')).map((c) => c.body)).toEqual([{ name: 'Kubernetes', skill_category: 'Tools' }]);

    await chip(page, 'Kubernetes').locator('.chip-main').click();
    const dialog = page.getByRole('dialog', { name: 'Kubernetes' });
    await dialog.getByLabel('Years of experience').fill('61');
    await expect(dialog.getByText('A whole number from 0 to 60.')).toBeVisible();
    await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
    await dialog.getByLabel('Years of experience').fill('07');
    await dialog.getByLabel('Level').selectOption('advanced');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, '"Kubernetes": 7 years');
    await expect(dialog).toBeHidden();
    await expect(chip(page, 'Kubernetes')).toContainText('7y');

    const bulk = page.getByRole('region', { name: 'Years for skills without them' });
    await expect(bulk).toContainText('2 skills have no years, so the AI guesses them.');
    await expect(bulk.getByLabel('Years'), "the profile's years to start with").toHaveValue('8');
    await bulk.getByRole('button', { name: 'Set 2 missing' }).click();
    await expect(confirm(page)).toContainText('Set 2 skills to 8 years?');
    await confirm(page).getByRole('button', { name: 'Set years' }).click();
    await expectToast(page, 'Set 2 skills to 8 years');
    await expect(bulk).toHaveCount(0);
    await expect(chip(page, 'PostgreSQL')).toContainText('8y');
    const puts = (await standin.requests()).filter((r) => r.method === 'PUT').map((r) => [r.path, r.body]);
    expect(puts).toEqual([
      [expect.stringMatching(/^\/api\/user-skills\/\d+$/), { years_experience: 7, proficiency_level: 'advanced' }],
      ['/api/user-skills/53', { years_experience: 8 }],
      ['/api/user-skills/54', { years_experience: 8 }],
    ]);

    await page.getByRole('button', { name: 'Remove Kubernetes' }).click();
    await expect(confirm(page)).toContainText('Remove "Kubernetes"?');
    await confirm(page).getByRole('button', { name: 'Remove' }).click();
    await expectToast(page, 'Removed "Kubernetes"');
    await expect(page.getByRole('heading', { name: 'Your skills (6)' })).toBeVisible();
    await expect(chip(page, 'Kubernetes')).toHaveCount(0);
  });

  test('a skill removed elsewhere while its dialog is open: said there with the typing kept, created again only on request', async ({
    openApp,
    standin,
  }) => {
    const page = await openApp({ path: '/skills', waitForShell: true });
    const dialog = page.getByRole('dialog');
    // Untouched: the dialog closes, nothing is sent.
    await chip(page, 'Docker').locator('.chip-main').click();
    await standin.api('DELETE', '/api/user-skills/54');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect(dialog).toBeHidden();
    await expect(chip(page, 'Docker')).toHaveCount(0);

    // Typed into: said in the dialog, the typing kept, nothing saved until it is added again.
    await chip(page, 'Python').locator('.chip-main').click();
    await dialog.getByLabel('Years of experience').fill('12');
    await standin.api('DELETE', '/api/user-skills/51');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expect(dialog.getByRole('status')).toContainText('This entry was removed elsewhere.');
    await expect(dialog.getByLabel('Years of experience')).toHaveValue('12');
    await expect(dialog.getByRole('button', { name: 'Save' })).toBeDisabled();
    expect((await standin.requests()).filter((r) => r.method === 'PUT' || (r.method === 'POST' && r.path === '/api/user-skills'))).toEqual([]);
    await dialog.getByRole('button', { name: 'Add it again' }).click();
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, '"Python": 12 years');
    await expect(chip(page, 'Python')).toContainText('12y');
    expect((await calls(standin, 'POST', '/api/user-skills')).map((c) => c.body)).toEqual([{ name: 'Python', skill_category: 'Languages' }]);
  });

  test('a refused add, years save, bulk write and removal each say so and keep the list as stored', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/skills', waitForShell: true });
    await expect(page.getByRole('heading', { name: 'Your skills (6)' })).toBeVisible();

    await standin.script({ path: '/api/user-skills', method: 'POST', status: 422, detail: 'store is read-only' });
    await page.getByLabel('Skill name').fill('Rust');
    await page.getByRole('button', { name: 'Add', exact: true }).click();
    await expectToast(page, 'Failed to add "Rust"');
    await expect(page.getByText('Failed to add "Rust": store is read-only')).toBeVisible();
    await expect(chip(page, 'Rust')).toHaveCount(0);

    await standin.script({ path: '/api/user-skills/53', method: 'PUT', status: 422, detail: 'store is read-only' });
    await chip(page, 'PostgreSQL').locator('.chip-main').click();
    const dialog = page.getByRole('dialog', { name: 'PostgreSQL' });
    await dialog.getByLabel('Years of experience').fill('5');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Failed to save "PostgreSQL": store is read-only');
    await expect(dialog, 'the dialog stays for another try').toBeVisible();
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await expect(chip(page, 'PostgreSQL')).toContainText('+ yrs');

    await standin.script({ path: '/api/user-skills/54', method: 'PUT', status: 422, detail: 'store is read-only' });
    await page.getByRole('button', { name: 'Set 2 missing' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Set years' }).click();
    await expectToast(page, 'Set 1 of 2 skills; 1 failed');
    await expect(chip(page, 'PostgreSQL')).toContainText('8y');
    await expect(chip(page, 'Docker')).toContainText('+ yrs');

    await standin.script({ path: '/api/user-skills/51', method: 'DELETE', status: 409, detail: 'Skill is in use' });
    await page.getByRole('button', { name: 'Remove Python' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Remove' }).click();
    await expectToast(page, 'Failed to remove skill: Skill is in use');
    await expect(chip(page, 'Python')).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Your skills (6)' })).toBeVisible();
  });
});

test.describe('cover letter card', () => {
  const text = (page: Page) => page.getByLabel('Cover letter text');
  const unsaved = (page: Page) => page.locator('section', { has: page.getByRole('heading', { name: 'Cover letter', exact: true }) }).getByText('Unsaved changes');

  test('an edited letter saves and a PDF uploads, after which it can be replaced', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/resume', waitForShell: true });
    await expect(page.getByRole('button', { name: 'Save cover letter' })).toBeDisabled();
    await text(page).fill('Dear Hiring Manager,\n\nI build careful software.');
    await expect(unsaved(page)).toBeVisible();
    await page.getByRole('button', { name: 'Save cover letter' }).click();
    await expectToast(page, 'Cover letter saved');
    await expect(unsaved(page)).toHaveCount(0);
    expect((await calls(standin, 'POST', '/api/user-profile/cover-letter/text')).map((c) => c.body)).toEqual([
      { text: 'Dear Hiring Manager,\n\nI build careful software.' },
    ]);

    await page.getByTestId('cover-letter-file').setInputFiles(pdf('letter.pdf'));
    await expectToast(page, 'Cover letter uploaded');
    await expect(page.getByRole('button', { name: 'Replace PDF' })).toBeVisible();
    await page.reload();
    await expect(text(page)).toHaveValue('Dear Hiring Manager,\n\nI build careful software.');
  });

  test('a failed save keeps the edit unsaved; a failed upload says why', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/resume', waitForShell: true });
    await standin.script({ path: '/api/user-profile/cover-letter/text', method: 'POST', status: 422, detail: 'disk full' });
    await text(page).fill('Dear team,');
    await page.getByRole('button', { name: 'Save cover letter' }).click();
    await expectToast(page, 'Could not save: disk full');
    await expect(unsaved(page)).toBeVisible();
    await expect(page.getByRole('button', { name: 'Save cover letter' })).toBeEnabled();

    await standin.script({ path: '/api/user-profile/cover-letter/upload', method: 'POST', status: 422, detail: 'disk full' });
    await page.getByTestId('cover-letter-file').setInputFiles(pdf('letter.pdf'));
    await expectToast(page, 'Upload failed: disk full');
    await expect(page.getByRole('button', { name: 'Upload PDF' })).toBeVisible();
  });
});
