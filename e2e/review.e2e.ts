import type { Page } from '@playwright/test';
import { expect, nextFrames, test, type Standin } from './fixtures.ts';

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Senior Data Engineer' });

/** Resolves once the page holds a wait request of 25 s (it has asked once more than `after` times). */
async function holdsWait(standin: Standin, after = 0): Promise<number> {
  let held = 0;
  await expect
    .poll(async () => {
      held = (await standin.requests()).filter((r) => r.path === '/api/review/wait' && r.query === '?timeout_ms=25000').length;
      return held;
    }, { message: 'a held review wait' })
    .toBeGreaterThan(after);
  return held;
}

async function openWithReviewOn(openApp: (o: { waitForShell: boolean }) => Promise<Page>, standin: Standin) {
  await standin.setState({ review: { enabled: true } });
  const page = await openApp({ waitForShell: true });
  await holdsWait(standin);
  return page;
}

test('an application that becomes pending during a held wait shows at once and cannot be dismissed', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  const page = await openWithReviewOn(openApp, standin);
  await standin.control('review', {});
  const d = dialog(page);
  await expect(d).toBeVisible();
  await expect(d).toContainText('Review this application');
  await expect(d).toContainText('at Northwind Analytics · LinkedIn');
  await expect(d.getByRole('link', { name: 'https://www.linkedin.com/jobs/view/4012345678' })).toBeVisible();
  await expect(d.getByRole('heading', { name: 'Cover letter' })).toBeVisible();
  await expect(d.getByText('How many years of experience do you have with Python?')).toBeVisible();
  await expect(d.getByRole('heading', { name: 'Other fields' })).toBeVisible();
  await expect(d.getByRole('button')).toHaveText(['Stop the run', 'Skip this job', 'Approve & submit']);
  await expect(d.getByRole('button', { name: 'Approve & submit' })).toBeFocused();

  // Focus stays inside; Escape and a click outside do nothing.
  for (let i = 0; i < 5; i++) {
    await page.keyboard.press('Tab');
    expect(await d.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  }
  await page.keyboard.press('Shift+Tab');
  expect(await d.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  await page.keyboard.press('Escape');
  await page.mouse.click(5, 5);
  await nextFrames(page);
  await expect(d).toBeVisible();

  await checkA11y();
  await screenshots('review-dialog');
});

const decisions = [
  ['Approve & submit', 'approve', 'Approved — submitting the application.'],
  ['Skip this job', 'skip', 'Skipped — moving to the next job.'],
  ['Stop the run', 'stop', 'Stopping the run.'],
] as const;

for (const [button, decision, toast] of decisions) {
  test(`"${button}" sends "${decision}" and the dialog goes when nothing waits any more`, async ({ openApp, standin }) => {
    const page = await openWithReviewOn(openApp, standin);
    await standin.control('review', {});
    await dialog(page).getByRole('button', { name: button }).click();
    await expect(page.getByText(toast, { exact: true })).toBeVisible();
    await expect(dialog(page)).toHaveCount(0);
    const sent = (await standin.requests()).filter((r) => r.path === '/api/review/respond').map((r) => r.body);
    expect(sent).toEqual([{ decision }]);
  });
}

test('a failed decision keeps the dialog with its buttons, so the user can decide again', async ({ openApp, standin }) => {
  const page = await openWithReviewOn(openApp, standin);
  await standin.control('review', { summary: { job_title: 'Senior Data Engineer', qa_answers: [], custom_fields: [] } });
  const d = dialog(page);
  // Only the header and the buttons for a bare summary.
  await expect(d.getByRole('heading')).toHaveText(['Senior Data Engineer']);
  await standin.script({ path: '/api/review/respond', status: 409, detail: 'The browser closed before the form was sent' });
  await d.getByRole('button', { name: 'Skip this job' }).click();
  await expect(page.getByText("Couldn't skip: The browser closed before the form was sent", { exact: true })).toBeVisible();
  await expect(d.getByRole('button', { name: 'Skip this job' })).toBeEnabled();
  await d.getByRole('button', { name: 'Approve & submit' }).click();
  await expect(d).toHaveCount(0);
});

test('a silent review shows no dialog', async ({ openApp, standin }) => {
  const page = await openWithReviewOn(openApp, standin);
  const before = await holdsWait(standin);
  await standin.control('review', { silent: true });
  // The held wait answered and the next one is held: the page has read the silent review.
  await holdsWait(standin, before);
  await nextFrames(page);
  await expect(page.getByRole('dialog')).toHaveCount(0);
});
