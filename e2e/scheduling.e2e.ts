import type { Page } from '@playwright/test';
import { expect, expectToast, test } from './fixtures.ts';

const card = (page: Page, slug: string) => page.getByTestId(`schedule-${slug}`);

test('a save sends the changed boards only, each on its own, and keeps a weekly schedule weekly', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  await standin.setState({ scheduling: { refuse: { glassdoor: 'Glassdoor is locked by a running session' } } });
  const page = await openApp({ path: '/scheduling', waitForShell: true, bridge: { answers: { 'plugin:autostart|is_enabled': false } } });
  await expect(page.getByRole('heading', { name: 'Scheduling' })).toBeVisible();

  // The stored schedules: a time outside the offered ones stays as it is.
  const dice = card(page, 'dice');
  await expect(dice.getByText('Scheduled', { exact: true })).toBeVisible();
  await dice.getByRole('button', { name: /Dice/ }).first().click();
  await expect(dice.getByLabel('Start time')).toHaveValue('07:45 AM');
  await expect(dice).toContainText("Last scheduled run didn't start");
  await expect(dice).toContainText('It keeps trying every minute');
  await expect(card(page, 'linkedin')).toContainText('2 sessions');

  // A negative entry is typed freely and brought into range when the field is left.
  const repeat = dice.getByLabel('Repeat every', { exact: true });
  await expect(repeat).toHaveValue('1');
  await expect(dice.getByLabel('Repeat every unit')).toHaveValue('hr');
  await dice.getByLabel('Repeat every unit').selectOption('min');
  await repeat.fill('-');
  await expect(repeat).toHaveValue('-');
  await repeat.fill('-45');
  await repeat.blur();
  await expect(repeat).toHaveValue('1');
  await repeat.fill('45');

  // Glassdoor turned on (its save is refused); nothing else touched.
  const glassdoor = card(page, 'glassdoor');
  await glassdoor.getByRole('switch', { name: 'Turn Glassdoor on' }).click();
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  await expect(page.getByText('A restart will pause these schedules')).toBeVisible();
  await checkA11y();
  await page.evaluate(() => document.querySelector('.app-main')?.scrollTo(0, 0));
  await screenshots('scheduling');

  await page.getByRole('button', { name: 'Save schedule' }).click();
  await expectToast(page, 'Schedule saved for 1 platform');
  await expectToast(page, 'Failed to save Glassdoor: Glassdoor is locked by a running session');
  // The failed board keeps its edits for another try.
  await expect(page.getByText('Unsaved changes')).toBeVisible();
  await expect(glassdoor.getByRole('switch', { name: 'Turn Glassdoor off' })).toBeVisible();

  const posted = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === '/api/schedule').map((r) => r.body);
  expect(posted).toHaveLength(2);
  expect(posted).toContainEqual({
    platform: 'dice',
    enabled: true,
    schedule_type: 'weekly',
    time_of_day: '07:45 AM',
    days_of_week: 'mon,wed,fri',
    repeat_interval_mins: 45,
    max_duration_mins: 120,
    window_duration_mins: 360,
  });
  expect(posted).toContainEqual(expect.objectContaining({ platform: 'glassdoor', enabled: true, schedule_type: 'daily', days_of_week: null }));

  // Once it may save, the second try sends Glassdoor alone and the mark goes.
  await standin.setState({ scheduling: { refuse: { glassdoor: null } } });
  await page.getByRole('button', { name: 'Save schedule' }).click();
  await expectToast(page, 'Schedule saved for 1 platform');
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  const again = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === '/api/schedule');
  expect(again.map((r) => (r.body as { platform: string }).platform)).toEqual(expect.arrayContaining(['glassdoor']));
  expect(again).toHaveLength(3);
});

test('a board without edits takes each new read; nothing changed sends nothing', async ({ page: tab, openApp, standin }) => {
  await tab.clock.install();
  const page = await openApp({ path: '/scheduling', waitForShell: true });
  const linkedin = card(page, 'linkedin');
  await linkedin.getByRole('button', { name: /LinkedIn/ }).first().click();
  await expect(linkedin.getByLabel('Start time')).toHaveValue('09:00 AM');

  await page.getByRole('button', { name: 'Save schedule' }).click();
  await expectToast(page, 'Nothing to save — turn a platform on first.');

  // Changed elsewhere: the next read, a minute later, shows here.
  await standin.setState({ scheduling: { schedules: [{ platform: 'linkedin', time_of_day: '10:30 AM' }] } });
  await page.clock.fastForward(61_000);
  await expect(linkedin.getByLabel('Start time')).toHaveValue('10:30 AM');
  expect((await standin.requests()).filter((r) => r.method === 'POST')).toEqual([]);
});

test('a 36-hour window saves, and a refusal names the board and the field as the page does', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/scheduling', waitForShell: true });
  const linkedin = card(page, 'linkedin');
  await linkedin.getByRole('button', { name: /LinkedIn/ }).first().click();
  await linkedin.getByLabel('Stop repeating after', { exact: true }).fill('36');
  await expect(linkedin.getByLabel('Stop repeating after unit')).toHaveValue('hr');
  await page.getByRole('button', { name: 'Save schedule' }).click();
  await expectToast(page, 'Schedule saved for 1 platform');
  await expect(page.getByText('Unsaved changes')).toHaveCount(0);
  const [saved] = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === '/api/schedule').map((r) => r.body);
  expect(saved).toMatchObject({ platform: 'linkedin', window_duration_mins: 2160 });

  await standin.script({
    path: '/api/schedule',
    method: 'POST',
    status: 422,
    detail: 'window_duration_mins must not be shorter than max_duration_mins',
  });
  await linkedin.getByLabel('Stop repeating after', { exact: true }).fill('2');
  await page.getByRole('button', { name: 'Save schedule' }).click();
  await expectToast(page, 'Failed to save LinkedIn: "Stop repeating after" must not be shorter than "Max duration"');
  await expect(page.getByText('Unsaved changes')).toBeVisible();
});
