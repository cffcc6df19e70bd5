import type { Page } from '@playwright/test';
import { expect, expectToast, type Standin, test } from './fixtures.ts';

// The demo store lists the filters 1 ("No senior roles"), 2 ("Skip staffing
// agencies") and 4 ("Remote only", disabled), and one e-mail reply rule (3).
const cards = (page: Page) => page.locator('.rule-item');
/** Waits for what a screen reader is told during a keyboard move. */
const heard = (page: Page, text: string) => expect(page.getByText(text, { exact: true })).toBeAttached();
const grip = (page: Page, name: string) => cards(page).filter({ hasText: name }).getByRole('button', { name: 'Drag to reorder' });
/**
 * Picks up a rule by keyboard. The drag library starts listening for the arrow
 * keys in a task it queues on pick-up; a task queued after it runs later.
 */
async function pickUp(page: Page, name: string) {
  await grip(page, name).focus();
  await page.keyboard.press('Space');
  await expect(grip(page, name)).toHaveAttribute('aria-pressed', 'true');
  await page.evaluate(() => new Promise((queued) => setTimeout(queued, 0)));
}

async function ruleCalls(standin: Standin, method: string, path = '/api/response-rules') {
  return (await standin.requests()).filter((r) => r.method === method && r.path.startsWith(path));
}

async function order(page: Page) {
  return cards(page).locator('.rule-card-title strong').allTextContents();
}

test('the rules page draws, passes the accessibility check and is pictured in both themes', async ({ openApp, checkA11y, screenshots }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await expect(page.getByRole('heading', { level: 1, name: 'Filter rules' })).toBeVisible();
  // Reply rules of the same store are not listed.
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Skip staffing agencies', 'Remote only']);
  await expect(page.getByRole('listitem').filter({ hasText: 'If the job title contains "senior", skip it.' }).first()).toBeVisible();
  await checkA11y();
  await screenshots('rules');

  await cards(page).first().getByRole('button', { name: 'Edit rule' }).click();
  await expect(page.getByLabel('Rule name (for your reference)')).toHaveValue('No senior roles');
  await checkA11y();
  await screenshots('rules-editor');
});

test('a new rule is created on "Done"; a blank one is not', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await page.getByRole('button', { name: 'Add a rule' }).click();
  await page.getByRole('button', { name: 'Done' }).click();
  await expectToast(page, 'Add a rule name or value before saving.');
  expect(await ruleCalls(standin, 'POST')).toEqual([]);

  await page.getByLabel('Value').fill('Contract');
  await page.getByLabel('Field').selectOption('title');
  await page.getByLabel('Action').selectOption('skip');
  await expect(page.getByText('“If the job title contains "Contract", skip it.”')).toBeVisible();
  await page.getByRole('button', { name: 'Done' }).click();
  await expectToast(page, 'Saved "Contract".');
  const [create] = await ruleCalls(standin, 'POST');
  expect(create.body).toEqual({
    rule_name: '',
    rule_description: 'title contains "Contract" → skip',
    rule_content: '{"condition":"contains","field":"title","value":"Contract","action":"skip"}',
    is_active: true,
    applies_to: 'job_filter',
    priority: 3,
  });
  await expect(cards(page).filter({ hasText: 'Unsaved' })).toHaveCount(0);
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Skip staffing agencies', 'Remote only', 'Untitled rule']);
});

test('typing in a saved rule sends one update after a pause; the switch saves at once', async ({ openApp, standin, page }) => {
  await page.clock.install();
  await openApp({ path: '/rules', waitForShell: true });
  await cards(page).first().getByRole('button', { name: 'Edit rule' }).click();
  await page.clock.pauseAt(Date.now() + 60_000);
  const value = page.getByLabel('Value');
  await value.fill('');
  await value.pressSequentially('staff');
  // The timer is 300 ms from the last keystroke.
  await page.clock.runFor(299);
  expect(await ruleCalls(standin, 'PUT', '/api/response-rules/1')).toEqual([]);
  await page.clock.runFor(1);
  await expect.poll(async () => (await ruleCalls(standin, 'PUT', '/api/response-rules/1')).map((c) => JSON.parse((c.body as { rule_content: string }).rule_content).value)).toEqual(['staff']);
  // An update sends the body a create does, the rule's priority included.
  const [update] = await ruleCalls(standin, 'PUT', '/api/response-rules/1');
  expect(Object.keys(update.body as object)).toEqual(['rule_name', 'rule_description', 'rule_content', 'is_active', 'applies_to', 'priority']);

  // The query cache hands new data over on a timer: let time run again.
  await page.clock.resume();
  await cards(page).nth(1).getByRole('switch', { name: 'Disable rule' }).click();
  await expectToast(page, 'Rule disabled.');
  await expect(cards(page).nth(1).getByRole('switch', { name: 'Enable rule' })).toBeVisible();
});

test('leaving the page sends the edit still waiting for its timer', async ({ openApp, standin, page }) => {
  await page.clock.install();
  await openApp({ path: '/rules', waitForShell: true });
  await cards(page).first().getByRole('button', { name: 'Edit rule' }).click();
  await page.clock.pauseAt(Date.now() + 60_000);
  await page.getByLabel('Rule name (for your reference)').fill('No senior or lead roles');
  await page.getByLabel('Value').fill('lead');
  expect(await ruleCalls(standin, 'PUT')).toEqual([]);

  await page.getByRole('link', { name: 'Dashboard' }).click();
  await expect(page.getByRole('heading', { name: 'Filter rules' })).toBeHidden();
  await expect.poll(async () => (await ruleCalls(standin, 'PUT')).map((c) => [c.path, (c.body as { rule_name: string }).rule_name])).toEqual([
    ['/api/response-rules/1', 'No senior or lead roles'],
  ]);
});

test('rules reorder by keyboard and by mouse, and the order is saved', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });

  // Keyboard: pick up "Remote only", move it up twice, drop it.
  await pickUp(page, 'Remote only');
  await page.keyboard.press('ArrowUp');
  await heard(page, 'Rule Remote only is over position 2 of 3.');
  await page.keyboard.press('ArrowUp');
  await heard(page, 'Rule Remote only is over position 1 of 3.');
  await page.keyboard.press('Space');
  await heard(page, 'Rule Remote only was dropped at position 1 of 3.');
  await expectToast(page, 'Rule order saved.');
  await expect.poll(() => order(page)).toEqual(['Remote only', 'No senior roles', 'Skip staffing agencies']);
  expect((await ruleCalls(standin, 'PUT', '/api/response-rules/reorder')).map((c) => c.body)).toEqual([{ rule_ids: [4, 1, 2] }]);

  // Mouse: drag "Remote only" down onto "Skip staffing agencies"; it lands after it.
  const from = await grip(page, 'Remote only').boundingBox();
  const to = await cards(page).filter({ hasText: 'Skip staffing agencies' }).boundingBox();
  await page.mouse.move(from!.x + from!.width / 2, from!.y + from!.height / 2);
  await page.mouse.down();
  await page.mouse.move(from!.x + from!.width / 2, from!.y + 20, { steps: 4 });
  await page.mouse.move(to!.x + 16, to!.y + to!.height / 2 + 4, { steps: 12 });
  await page.mouse.up();
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Skip staffing agencies', 'Remote only']);
  await expect.poll(async () => (await ruleCalls(standin, 'PUT', '/api/response-rules/reorder')).map((c) => c.body)).toEqual([
    { rule_ids: [4, 1, 2] },
    { rule_ids: [1, 2, 4] },
  ]);

  // The store kept the order and left the e-mail rule in its place.
  const stored = async () =>
    ((await (await fetch(`${standin.url}/api/response-rules`, { headers: { 'X-API-Key': standin.key } })).json()) as { rules: { id: number; priority: number }[] }).rules;
  expect((await stored()).map((r) => r.id)).toEqual([1, 2, 4, 3]);

  // An update after the moves sends the priority the rule has now, so the order stands.
  await cards(page).filter({ hasText: 'No senior roles' }).getByRole('switch', { name: 'Disable rule' }).click();
  await expectToast(page, 'Rule disabled.');
  const [toggled] = await ruleCalls(standin, 'PUT', '/api/response-rules/1');
  expect((toggled.body as { priority: number }).priority).toBe((await stored()).find((r) => r.id === 1)!.priority);
  expect((await stored()).map((r) => r.id)).toEqual([1, 2, 4, 3]);
});

test('with an unsaved rule in the list, a reorder stays on screen only', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await page.getByRole('button', { name: 'Add a rule' }).click();
  await pickUp(page, 'No senior roles');
  await page.keyboard.press('ArrowDown');
  await heard(page, 'Rule No senior roles is over position 2 of 4.');
  await page.keyboard.press('Space');
  await expect.poll(() => order(page)).toEqual(['Skip staffing agencies', 'No senior roles', 'Remote only', 'Untitled rule']);
  expect(await ruleCalls(standin, 'PUT')).toEqual([]);
});

test('deleting a rule asks first and a refused removal puts it back', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await standin.script({ path: '/api/response-rules/2', method: 'DELETE', status: 409, detail: 'Rule is in use' });
  await cards(page).nth(1).getByRole('button', { name: 'Delete rule' }).click();
  const confirm = page.getByRole('alertdialog').or(page.getByRole('dialog'));
  await expect(confirm.getByText('Remove "Skip staffing agencies"?')).toBeVisible();
  await confirm.getByRole('button', { name: 'Remove' }).click();
  await expectToast(page, 'Couldn\'t remove "Skip staffing agencies": Rule is in use');
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Skip staffing agencies', 'Remote only']);

  await cards(page).nth(1).getByRole('button', { name: 'Delete rule' }).click();
  await confirm.getByRole('button', { name: 'Remove' }).click();
  await expectToast(page, 'Removed "Skip staffing agencies".');
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Remote only']);
});

const summary = (page: Page) =>
  page.getByRole('region', { name: 'What the bot checks, in order' }).getByRole('listitem').allTextContents();
const STORED_SUMMARY = [
  'If the job title contains "senior", skip it.',
  'If the company contains "staffing", skip it.',
  'Otherwise, apply to the job.',
];

test('a refused edit stays in its editor with an unsaved mark, and the summary keeps the stored rule', async ({ openApp, standin, page }) => {
  await openApp({ path: '/rules', waitForShell: true });
  await standin.script({ path: '/api/response-rules/1', method: 'PUT', status: 400, detail: 'Value too long', count: 10 });
  await expect.poll(() => summary(page)).toEqual(STORED_SUMMARY);
  await cards(page).first().getByRole('button', { name: 'Edit rule' }).click();
  await page.getByLabel('Value').fill('principal');
  await page.getByRole('button', { name: 'Done' }).click();
  await expectToast(page, "Couldn't save rule: Value too long");

  // What was typed waits in the open editor to be tried again; the card says it is not saved.
  await expect(page.getByLabel('Value')).toHaveValue('principal');
  await expect(cards(page).first().getByText('Unsaved', { exact: true })).toBeVisible();
  await expect.poll(() => summary(page)).toEqual(STORED_SUMMARY);

  // Leaving would drop it: the page asks first.
  await page.getByRole('navigation').getByRole('link', { name: 'Pipeline', exact: true }).click();
  const leave = page.getByRole('alertdialog', { name: 'Unsaved changes' });
  await leave.getByRole('button', { name: 'Stay' }).click();
  await expect(leave).toHaveCount(0);
  await expect(page).toHaveURL(/\/rules$/);
  await expect(page.getByLabel('Value')).toHaveValue('principal');
});

test('a refused reorder puts the stored order back and keeps the focus on the moved rule', async ({ openApp, standin, page }) => {
  await page.clock.install();
  await openApp({ path: '/rules', waitForShell: true });
  await standin.script({ path: '/api/response-rules/reorder', method: 'PUT', status: 500, detail: 'Store is busy', count: 10 });
  await pickUp(page, 'Skip staffing agencies');
  await page.keyboard.press('ArrowUp');
  await heard(page, 'Rule Skip staffing agencies is over position 1 of 3.');
  await page.keyboard.press('Space');
  await heard(page, 'Rule Skip staffing agencies was dropped at position 1 of 3.');
  // The client retries a 5xx answer after a growing pause: move time on until it gives up.
  await expect
    .poll(async () => {
      await page.clock.fastForward(4_000);
      return (await ruleCalls(standin, 'PUT', '/api/response-rules/reorder')).length;
    })
    .toBe(4);
  await expectToast(page, "Couldn't reorder: Store is busy");
  await expect.poll(() => order(page)).toEqual(['No senior roles', 'Skip staffing agencies', 'Remote only']);
  await expect.poll(() => summary(page)).toEqual(STORED_SUMMARY);
  await expect(grip(page, 'Skip staffing agencies')).toBeFocused();
});

test('a keyboard reorder keeps the focus on the moved rule through the save and after it', async ({ openApp, standin }) => {
  const page = await openApp({ path: '/rules', waitForShell: true });
  await standin.script({ path: '/api/response-rules/reorder', method: 'PUT', hold: true });
  await pickUp(page, 'Remote only');
  await page.keyboard.press('ArrowUp');
  await heard(page, 'Rule Remote only is over position 2 of 3.');
  await page.keyboard.press('Space');
  await heard(page, 'Rule Remote only was dropped at position 2 of 3.');
  await expect.poll(async () => (await ruleCalls(standin, 'PUT', '/api/response-rules/reorder')).length).toBe(1);
  // While the order is saved the grip takes no drag, and keeps the keyboard.
  await expect(grip(page, 'Remote only')).toBeFocused();
  await expect(grip(page, 'Remote only')).toHaveAttribute('aria-disabled', 'true');

  const reads = (await ruleCalls(standin, 'GET')).length;
  await standin.release('/api/response-rules/reorder');
  await expectToast(page, 'Rule order saved.');
  await expect.poll(async () => (await ruleCalls(standin, 'GET')).length).toBeGreaterThan(reads);
  await expect(grip(page, 'Remote only')).not.toHaveAttribute('aria-disabled');
  await expect(grip(page, 'Remote only')).toBeFocused();
  // Still where it was: the next move starts from here.
  await page.keyboard.press('Space');
  await expect(grip(page, 'Remote only')).toHaveAttribute('aria-pressed', 'true');
  await page.keyboard.press('Escape');
});
