import type { BrowserContext, Page } from '@playwright/test';
import { expect, expectToast, holdCalls, type Standin, test } from './fixtures.ts';

declare global {
  interface Window {
    __prints?: string[];
  }
}

/** Records print requests of the page and its frames, on the top window, instead of opening a dialog. */
async function recordPrints(page: Page): Promise<void> {
  await page.addInitScript(() => {
    window.print = () => {
      const top = window.top ?? window;
      top.__prints = [...(top.__prints ?? []), document.title];
    };
  });
}

const prints = (page: Page) => page.evaluate(() => window.__prints ?? []);

async function allowClipboard(context: BrowserContext, baseURL: string | undefined): Promise<void> {
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
}

const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

/** The stand-in's answer to a call, asked the way the page asks it. */
async function backend<T>(standin: Standin, path: string): Promise<T> {
  const res = await fetch(`${standin.url}${path}`, { headers: { 'X-API-Key': standin.key } });
  return (await res.json()) as T;
}

test.describe('generators frame', () => {
  test('the address picks the tab, and choosing a tab replaces the address', async ({ openApp }) => {
    const page = await openApp({ path: '/generators?tab=email', waitForShell: true });
    await expect(page.getByRole('tab', { name: 'Email replies' })).toHaveAttribute('aria-selected', 'true');
    await expect(page.getByRole('heading', { name: 'Email replies' })).toBeVisible();

    const before = await page.evaluate(() => history.length);
    await page.getByRole('tab', { name: 'Cover letters' }).click();
    await expect(page).toHaveURL(/\/generators$/);
    await expect(page.getByRole('heading', { name: 'Cover letters' })).toBeVisible();
    await page.getByRole('tab', { name: 'AI Voice' }).click();
    await expect(page).toHaveURL(/\/generators\?tab=ai-voice$/);
    expect(await page.evaluate(() => history.length), 'no new history entries').toBe(before);

    await page.goto('/settings/ai-voice');
    await expect(page.getByRole('tab', { name: 'AI Voice' })).toHaveAttribute('aria-selected', 'true');
    await expect(page.getByRole('heading', { name: 'AI Voice' })).toBeVisible();
  });

  test('a tab keeps what was typed while the page is open', async ({ openApp }) => {
    const page = await openApp({ path: '/generators', waitForShell: true });
    await page.getByLabel('Company Name').fill('Initech');
    await page.getByRole('tab', { name: 'Email replies' }).click();
    await page.getByLabel('Email Received').fill('Hello there');
    await page.getByRole('tab', { name: 'Cover letters' }).click();
    await expect(page.getByLabel('Company Name')).toHaveValue('Initech');
    await page.getByRole('tab', { name: 'Email replies' }).click();
    await expect(page.getByLabel('Email Received')).toHaveValue('Hello there');
  });

  test('/cover-letter and /email show their tool without the tabs', async ({ openApp }) => {
    const page = await openApp({ path: '/cover-letter', waitForShell: true });
    await expect(page.getByRole('heading', { name: 'Cover letters' })).toBeVisible();
    await expect(page.getByRole('tablist', { name: 'Generators' })).toHaveCount(0);
    await page.goto('/email');
    await expect(page.getByRole('heading', { name: 'Email replies' })).toBeVisible();
    await expect(page.getByRole('tablist', { name: 'Generators' })).toHaveCount(0);
  });
});

test.describe('cover letters', () => {
  test('a slow generation is waited for, then the letter is edited, copied and printed', async ({
    openApp,
    standin,
    page,
    context,
    baseURL,
    screenshots,
  }) => {
    await allowClipboard(context, baseURL);
    await recordPrints(page);
    await page.clock.install();
    await openApp({ path: '/generators', waitForShell: true });

    const generate = page.getByRole('button', { name: 'Generate cover letter' });
    await page.getByLabel('Company Name').fill('Smith & <Sons>');
    await page.getByLabel('Job Title').fill('Platform Engineer');
    await page.getByLabel('Job Description').fill('   ');
    await expect(generate, 'a description of blanks').toBeDisabled();
    await page.evaluate(() => navigator.clipboard.writeText('Keep the platform healthy.\nOwn the CI.'));
    await page.getByRole('button', { name: 'Paste from clipboard' }).click();
    await expect(page.getByLabel('Job Description')).toHaveValue('Keep the platform healthy.\nOwn the CI.');

    // The answer comes after the client's ordinary 15 s limit would have run out.
    const generation = await holdCalls(page, '**/api/cover-letter/generate');
    await generate.click();
    await expect(page.getByRole('button', { name: 'Generating…' })).toBeDisabled();
    await page.clock.fastForward(20_000);
    await generation.release();
    const letter = page.getByLabel('Generated cover letter');
    await expect(letter).toHaveValue(/^Dear Smith & <Sons> hiring team,/);
    await expectToast(page, 'Cover letter generated and saved to history');
    const sent = (await standin.requests()).filter((r) => r.path === '/api/cover-letter/generate');
    expect(sent.map((r) => r.body)).toEqual([
      { company_name: 'Smith & <Sons>', job_title: 'Platform Engineer', job_description: 'Keep the platform healthy.\nOwn the CI.' },
    ]);

    await letter.fill('Dear team,\nI build <platforms>.\n\nThanks & regards,\nJordan');
    await page.getByRole('button', { name: 'Copy to clipboard' }).click();
    await expectToast(page, 'Cover letter copied');
    expect(await clipboard(page)).toBe('Dear team,\nI build <platforms>.\n\nThanks & regards,\nJordan');
    await screenshots('generators-cover-letter');

    await page.getByRole('button', { name: 'Save as PDF' }).click();
    const view = page.getByRole('dialog', { name: 'Cover letter — Smith & <Sons> · Platform Engineer' });
    await expect(view).toBeVisible();
    const paper = page.frameLocator('iframe[title="Printable cover letter"]');
    await expect(paper.locator('h1')).toHaveText('Smith & <Sons> · Platform Engineer');
    await expect(paper.locator('p.letter-paragraph')).toHaveText(['Dear team,I build <platforms>.', 'Thanks & regards,Jordan']);
    await expect(paper.locator('p.letter-paragraph').first().locator('br')).toHaveCount(1);
    // Styled by its own sheet: 12 pt serif on white.
    const body = await paper.locator('body').evaluate((el) => {
      const s = getComputedStyle(el);
      return { size: s.fontSize, family: s.fontFamily, background: s.backgroundColor, lineHeight: s.lineHeight };
    });
    expect(body).toEqual({ size: '16px', family: 'Georgia, "Times New Roman", Times, serif', background: 'rgb(255, 255, 255)', lineHeight: '24.8px' });
    await page.clock.fastForward(400);
    await expect.poll(() => prints(page), 'the print dialog opens by itself').toEqual(['Cover letter — Smith & <Sons> · Platform Engineer']);
    await view.getByRole('button', { name: 'Save as PDF' }).click();
    await expect.poll(() => prints(page)).toHaveLength(2);
    await screenshots('generators-print-view');
    await view.getByRole('button', { name: 'Close' }).click();
    await expect(view).toHaveCount(0);
    await expect(page.getByRole('button', { name: 'Save as PDF' }), 'focus goes back to the opener').toBeFocused();
  });

  test('a failed generation keeps the inputs and says why', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/cover-letter', waitForShell: true });
    await standin.script({ path: '/api/cover-letter/generate', status: 200, body: { success: false, error: 'Model quota reached' } });
    await standin.script({ path: '/api/cover-letter/generate', status: 422, detail: 'Job description is too long' });
    await page.getByLabel('Company Name').fill('Acme');
    await page.getByLabel('Job Title').fill('SRE');
    await page.getByLabel('Job Description').fill('Keep things up.');
    const generate = page.getByRole('button', { name: 'Generate cover letter' });
    await generate.click();
    await expectToast(page, 'Failed to generate: Model quota reached');
    await generate.click();
    await expectToast(page, 'Failed to generate: Job description is too long');
    await expect(page.getByLabel('Company Name')).toHaveValue('Acme');
    await expect(page.getByText('The page is blank.')).toBeVisible();
  });

  test('history: open an entry, delete it, then clear all', async ({ openApp, standin, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/cover-letter', waitForShell: true });
    await page.getByRole('button', { name: 'History' }).click();
    await expect(page.getByText('2 cover letters')).toBeVisible();
    const rows = page.getByRole('row');
    await expect(rows.nth(1)).toContainText('Northwind Traders');
    await checkA11y();
    await screenshots('generators-cover-letter-history');

    // Any cell of a row opens its entry, not only the company.
    await page.getByRole('row', { name: /Northwind Traders/ }).getByRole('cell').last().click();
    await expect(page.getByRole('heading', { name: /^Northwind Traders · / })).toBeVisible();
    await page.getByRole('button', { name: /Back/ }).click();
    await page.getByRole('button', { name: 'Acme', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Acme · Senior Frontend Engineer' })).toBeVisible();
    await expect(page.getByLabel('Cover letter', { exact: true })).toHaveValue(/^Dear Acme hiring team,/);
    await page.getByText('View job description').click();
    await expect(page.getByText('React, TypeScript, accessibility, design systems.')).toBeVisible();
    await checkA11y();

    // By keyboard: the opened entry's heading takes the focus, and going back its row.
    await page.getByRole('button', { name: /Back/ }).focus();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('button', { name: 'Acme', exact: true })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(page.getByRole('heading', { name: 'Acme · Senior Frontend Engineer' })).toBeFocused();
    await page.keyboard.press('Tab');
    await expect(page.getByLabel('Cover letter', { exact: true })).toBeFocused();

    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    const ask = page.getByRole('alertdialog', { name: 'Delete this cover letter?' });
    await expect(ask).toContainText('This removes the entry from history. The job application keeps any letter already attached.');
    await ask.getByRole('button', { name: 'Delete' }).click();
    await expectToast(page, 'Entry deleted');
    await expect(page.getByText('1 cover letter', { exact: true })).toBeVisible();
    expect((await backend<{ history: unknown[] }>(standin, '/api/cover-letter/history?limit=50')).history).toHaveLength(1);

    await page.getByRole('button', { name: 'Clear all' }).click();
    await page.getByRole('alertdialog', { name: 'Clear 1 entries?' }).getByRole('button', { name: 'Clear all' }).click();
    await expectToast(page, 'History cleared');
    await expect(page.getByText('Nothing drafted yet.')).toBeVisible();
  });
});

test.describe('e-mail replies', () => {
  const EMAIL = 'Interview for the Staff Engineer role\n\nHi Jordan! Can you do a call tomorrow? What are your salary expectations?\n\nThanks, Priya';

  test('analyse, draft a reply, copy it and find it in history', async ({ openApp, standin, context, baseURL, checkA11y, screenshots }) => {
    await allowClipboard(context, baseURL);
    const page = await openApp({ path: '/generators?tab=email', waitForShell: true });
    await expect(page.getByText('Replies', { exact: true })).toBeVisible();

    const analyze = page.getByRole('button', { name: 'Analyze first' });
    await expect(analyze).toBeDisabled();
    await page.getByLabel('Email Received').fill(EMAIL);
    const analysis = await holdCalls(page, '**/api/email-responder/analyze');
    await analyze.click();
    await expect(page.getByRole('button', { name: 'Analyzing…' })).toBeVisible();
    await analysis.release();
    const panel = page.getByRole('region', { name: 'Email analysis' });
    await expect(panel.getByText('INTERVIEW_REQUEST')).toBeVisible();
    await expect(panel.getByText('high priority')).toHaveClass(/gen-chip--clay/);
    await expect(panel.getByText('tone: positive')).toBeVisible();
    await expect(panel.getByRole('listitem')).toHaveText(['Can you do a call tomorrow?', 'What are your salary expectations?']);
    await expectToast(page, 'Email analyzed');

    const generation = await holdCalls(page, '**/api/email-responder/generate');
    await page.getByRole('button', { name: 'Generate Response' }).click();
    await expect(page.getByRole('button', { name: 'Generating...' })).toBeVisible();
    await generation.release();
    const reply = page.getByLabel('Generated Response');
    await expect(reply).toHaveValue(/^Hi Priya,/);
    await expectToast(page, 'Reply drafted');
    await reply.fill('Hi Priya,\n\nTomorrow at 10 works.\n\nJordan');
    const copy = page.getByRole('button', { name: 'Copy', exact: true });
    await copy.click();
    await expectToast(page, 'Response copied');
    expect(await clipboard(page)).toBe('Hi Priya,\n\nTomorrow at 10 works.\n\nJordan');
    await expect(copy).toBeEnabled();
    await checkA11y();
    await screenshots('generators-email');

    await page.getByRole('button', { name: 'History' }).click();
    await expect(page.getByText('3 entries')).toBeVisible();
    await page.getByRole('button', { name: /^Interview for the Staff Engineer role/ }).click();
    await expect(page.getByRole('tab', { name: 'Original Email' })).toHaveAttribute('aria-selected', 'true');
    await expect(page.getByLabel('Original email', { exact: true })).toHaveValue(EMAIL);
    await expect(page.getByRole('tab', { name: /Analysis/ })).toBeDisabled();
    await page.getByRole('tab', { name: 'Generated Response' }).click();
    await expect(page.getByLabel('Generated response', { exact: true })).toHaveValue(/^Hi Priya,/);
    await checkA11y();
    await screenshots('generators-email-history');

    await page.getByRole('button', { name: 'Delete', exact: true }).click();
    await page.getByRole('alertdialog', { name: 'Delete this email reply?' }).getByRole('button', { name: 'Delete' }).click();
    await expectToast(page, 'Deleted');
    await expect(page.getByText('2 entries')).toBeVisible();
  });

  test('a reply is waited for past the ordinary limit and never sent twice', async ({ openApp, standin, page }) => {
    await page.clock.install();
    await openApp({ path: '/email', waitForShell: true });
    await page.getByLabel('Email Received').fill(EMAIL);
    const generation = await holdCalls(page, '**/api/email-responder/generate');
    await page.getByRole('button', { name: 'Generate Response' }).click();
    await expect(page.getByRole('button', { name: 'Generating...' })).toBeVisible();
    await page.clock.fastForward(20_000);
    await generation.release();
    await expect(page.getByLabel('Generated Response')).toHaveValue(/^Hi Priya,/);

    await standin.script({ path: '/api/email-responder/generate', status: 503, detail: 'model offline' });
    await page.getByRole('button', { name: 'Generate Response' }).click();
    // With retries the failure would show only after four calls.
    await expectToast(page, "Couldn't draft a reply: model offline");
    const calls = (await standin.requests()).filter((r) => r.path === '/api/email-responder/generate');
    expect(calls).toHaveLength(2);
  });

  test('"Test connection" says what the backend answered', async ({ openApp, standin }) => {
    await standin.setState({ generators: { generationDelayMs: 0 } });
    const page = await openApp({ path: '/email', waitForShell: true });
    const button = page.getByRole('button', { name: 'Test connection' });
    await button.click();
    await expectToast(page, 'Email connection OK — the AI model answered.');
    await standin.script({ path: '/api/email-responder/test', status: 200, body: { success: false, error: 'No model configured' } });
    await button.click();
    await expectToast(page, 'No model configured');
  });
});

test.describe('reply rules', () => {
  const rule = (id: number, name: string, priority: number, applies_to: string, is_active = true) => ({
    id,
    rule_name: name,
    rule_description: '',
    rule_content: `${name} — content`,
    priority,
    applies_to,
    is_active,
  });
  const RULES = [
    rule(1, 'Skip senior titles', 0, 'job_filter'),
    rule(2, 'Thank recruiters by name', 1, 'recruiters'),
    rule(3, 'Offer two time slots', 3, 'interviews'),
    rule(4, 'Skip staffing agencies', 1, 'job_filter'),
    rule(5, 'Stay gracious after a no', 5, 'rejections'),
    rule(6, 'No exclamation marks', 7, 'all', false),
  ];
  const names = (page: Page) => page.getByRole('list', { name: 'Reply rules' }).getByRole('heading', { level: 3 });

  test('add, edit, enable, move and delete, in priority order', async ({ openApp, standin, checkA11y, screenshots }) => {
    await standin.setState({ responseRules: { rules: RULES, nextId: 7 } });
    const page = await openApp({ path: '/generators?tab=email', waitForShell: true });
    await page.getByRole('button', { name: 'Rules' }).click();
    await expect(names(page)).toHaveText(['Thank recruiters by name', 'Offer two time slots', 'Stay gracious after a no', 'No exclamation marks']);
    await expect(page.getByRole('button', { name: 'Move up' }).first()).toBeDisabled();
    await expect(page.getByRole('button', { name: 'Move down' }).last()).toBeDisabled();

    await page.getByRole('button', { name: 'Recruiter', exact: true }).click();
    await expect(names(page)).toHaveText(['Thank recruiters by name', 'No exclamation marks']);
    await checkA11y();
    await page.getByRole('button', { name: 'All', exact: true }).click();

    // Add, with the form's checks and the priority read from what was typed.
    await page.getByRole('button', { name: 'Add rule' }).click();
    await page.getByPlaceholder('e.g. "Thank recruiters by name"').fill('Sign off warmly');
    await page.getByRole('button', { name: 'Save rule' }).click();
    await expectToast(page, 'Rule needs a name and content.');
    await page.getByPlaceholder('Instruction the AI should follow when drafting the response.').fill('End with "Best,".');
    await page.getByLabel('Priority (1–10, lower runs first)').fill('42');
    await page.getByLabel('Applies to').selectOption('interviews');
    await page.getByRole('button', { name: 'Save rule' }).click();
    await expectToast(page, 'Rule added.');
    await expect(page.getByRole('button', { name: 'Add rule' })).toBeVisible();
    await expect(names(page).last()).toHaveText('Sign off warmly');
    const added = (await standin.requests()).find((r) => r.method === 'POST' && r.path === '/api/response-rules');
    expect(added?.body).toEqual({
      rule_name: 'Sign off warmly',
      rule_description: '',
      rule_content: 'End with "Best,".',
      priority: 10,
      applies_to: 'interviews',
      is_active: true,
    });
    await screenshots('generators-rules');

    // Edit.
    const card = (name: string) => page.getByRole('article', { name });
    await card('Stay gracious after a no').getByRole('button', { name: 'Edit rule' }).click();
    await page.getByPlaceholder('Rule name').fill('Gracious after a no');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await expectToast(page, 'Rule updated.');
    await expect(card('Gracious after a no')).toBeVisible();

    // Enable.
    await card('No exclamation marks').getByRole('button', { name: 'Enable' }).click();
    await expectToast(page, 'Enabled "No exclamation marks".');
    await expect(card('No exclamation marks').getByRole('button', { name: 'Disable' })).toBeVisible();

    // Move: only reply rules go to the reorder call; priorities stay within 1–10.
    await card('Offer two time slots').getByRole('button', { name: 'Move up' }).click();
    await expect(names(page)).toHaveText([
      'Offer two time slots',
      'Thank recruiters by name',
      'Gracious after a no',
      'No exclamation marks',
      'Sign off warmly',
    ]);
    const reorder = (await standin.requests()).find((r) => r.path === '/api/response-rules/reorder');
    expect(reorder?.body).toEqual({ rule_ids: [3, 2, 5, 6, 7] });
    const stored = (await backend<{ rules: Array<{ id: number; priority: number; applies_to: string }> }>(standin, '/api/response-rules')).rules;
    const filters = stored.filter((r) => r.applies_to === 'job_filter');
    expect(filters.map((r) => [r.id, r.priority]), 'never-apply rules keep their order and priorities').toEqual([[1, 0], [4, 1]]);
    for (const r of stored.filter((r) => r.applies_to !== 'job_filter')) expect(r.priority).toBeGreaterThanOrEqual(1);
    for (const r of stored.filter((r) => r.applies_to !== 'job_filter')) expect(r.priority).toBeLessThanOrEqual(10);

    // Delete.
    await card('Sign off warmly').getByRole('button', { name: 'Delete rule' }).click();
    const ask = page.getByRole('alertdialog', { name: 'Delete "Sign off warmly"?' });
    await expect(ask).toContainText('This rule will stop applying to future emails. This cannot be undone.');
    await ask.getByRole('button', { name: 'Delete' }).click();
    await expectToast(page, 'Rule deleted.');
    await expect(card('Sign off warmly')).toHaveCount(0);
  });

  test('Move up and Move down keep the focus on the moved rule, through the save and at either end', async ({ openApp, standin }) => {
    await standin.setState({ responseRules: { rules: RULES, nextId: 7 } });
    const page = await openApp({ path: '/email', waitForShell: true });
    await page.getByRole('button', { name: 'Rules' }).click();
    const thank = page.getByRole('article', { name: 'Thank recruiters by name' });
    await expect(names(page)).toHaveText(['Thank recruiters by name', 'Offer two time slots', 'Stay gracious after a no', 'No exclamation marks']);

    await standin.script({ path: '/api/response-rules/reorder', method: 'PUT', hold: true });
    await thank.getByRole('button', { name: 'Move down' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(async () => (await standin.requests()).filter((r) => r.path === '/api/response-rules/reorder').length).toBe(1);
    await expect(thank.getByRole('button', { name: 'Move down' })).toBeFocused();
    await expect(thank.getByRole('button', { name: 'Move down' })).toHaveAttribute('aria-disabled', 'true');
    await standin.release('/api/response-rules/reorder');
    await expect(names(page)).toHaveText(['Offer two time slots', 'Thank recruiters by name', 'Stay gracious after a no', 'No exclamation marks']);
    await expect(thank.getByRole('button', { name: 'Move down' })).not.toHaveAttribute('aria-disabled');
    await expect(thank.getByRole('button', { name: 'Move down' })).toBeFocused();

    // Back up to the top, where Move up ends: the focus stays on the rule, on its other arrow.
    await page.keyboard.press('Shift+Tab');
    await expect(thank.getByRole('button', { name: 'Move up' })).toBeFocused();
    await page.keyboard.press('Enter');
    await expect(names(page)).toHaveText(['Thank recruiters by name', 'Offer two time slots', 'Stay gracious after a no', 'No exclamation marks']);
    await expect(thank.getByRole('button', { name: 'Move up' })).toBeDisabled();
    await expect(thank.getByRole('button', { name: 'Move down' })).toBeFocused();
  });

  test('moving under a filter swaps with a hidden neighbour', async ({ openApp, standin }) => {
    await standin.setState({ responseRules: { rules: RULES, nextId: 7 } });
    const page = await openApp({ path: '/email', waitForShell: true });
    await page.getByRole('button', { name: 'Rules' }).click();
    await page.getByRole('button', { name: 'Rejection', exact: true }).click();
    await expect(names(page)).toHaveText(['Stay gracious after a no', 'No exclamation marks']);
    await page.getByRole('article', { name: 'Stay gracious after a no' }).getByRole('button', { name: 'Move up' }).click();
    await expect.poll(async () => (await standin.requests()).find((r) => r.path === '/api/response-rules/reorder')?.body).toEqual({
      rule_ids: [2, 5, 3, 6],
    });
    await page.getByRole('button', { name: 'All', exact: true }).click();
    await expect(names(page)).toHaveText(['Thank recruiters by name', 'Stay gracious after a no', 'Offer two time slots', 'No exclamation marks']);
  });
});

test.describe('writing voice', () => {
  const words = (n: number, w: string) => Array.from({ length: n }, () => w).join(' ');

  test('a preset saves at once; samples are checked, saved and previewed with the long limit', async ({
    openApp,
    standin,
    page,
    checkA11y,
    screenshots,
  }) => {
    await page.clock.install();
    await openApp({ path: '/settings/ai-voice', waitForShell: true });
    // The choice shows once the backend has taken it.
    await page.getByRole('radio', { name: /^Warm/ }).click();
    await expectToast(page, 'Tone set to Warm.');
    await expect(page.getByRole('radio', { name: /^Warm/ })).toBeChecked();
    expect((await backend<{ tone: string }>(standin, '/api/user-profile/cover-letter-tone')).tone).toBe('warm');

    const third = page.getByLabel(/^Sample 3/);
    await expect(page.getByLabel(/^Sample 1/)).toHaveValue(/^I like problems/);
    await third.fill(words(49, 'short'));
    await expect(page.getByText('Sample 3 has 49 words — needs at least 50.')).toBeVisible();
    await expect(page.getByRole('button', { name: 'Save samples' })).toBeDisabled();
    await third.fill(words(50, 'enough'));
    await expect(page.getByText('50 / 500 words')).toBeVisible();
    await page.getByRole('button', { name: 'Add another sample (3/5)' }).click();
    await expect(page.getByLabel(/^Sample 4/)).toHaveValue('');
    await page.getByRole('button', { name: 'Save samples' }).click();
    await expectToast(page, 'Voice samples saved.');
    const saved = (await backend<{ samples: Array<{ text: string }> }>(standin, '/api/settings/ai-voice')).samples;
    expect(saved).toHaveLength(3);
    expect(saved[2].text).toBe(words(50, 'enough'));
    await checkA11y();
    await screenshots('generators-voice');

    const preview = await holdCalls(page, '**/api/settings/ai-voice/preview');
    await page.getByRole('button', { name: 'Test the voice' }).click();
    await expect(page.getByRole('button', { name: 'Generating…' })).toBeVisible();
    await page.clock.fastForward(20_000);
    await preview.release();
    await expect(page.getByRole('heading', { name: 'Preview — Senior Frontend Engineer at Acme' })).toBeVisible();
    await expectToast(page, 'Preview generated.');
    // The preview stays only while its tab does.
    await page.getByRole('tab', { name: 'Cover letters' }).click();
    await page.getByRole('tab', { name: 'AI Voice' }).click();
    await expect(page.getByRole('button', { name: 'Test the voice' })).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Preview — Senior Frontend Engineer at Acme' })).toHaveCount(0);

    await standin.script({ path: '/api/settings/ai-voice/preview', status: 503, detail: 'model busy' });
    await page.getByRole('button', { name: 'Test the voice' }).click();
    // With retries the failure would show only after four calls.
    await expectToast(page, 'Preview failed: model busy');
    expect((await standin.requests()).filter((r) => r.path === '/api/settings/ai-voice/preview')).toHaveLength(2);
  });

  test('every stored sample shows, even past the fifth', async ({ openApp, standin }) => {
    await standin.setState({ generators: { samples: Array.from({ length: 6 }, (_, i) => ({ text: words(60, `s${i + 1}`) })) } });
    const page = await openApp({ path: '/generators?tab=ai-voice', waitForShell: true });
    await expect(page.getByLabel(/^Sample 6/)).toHaveValue(words(60, 's6'));
    await expect(page.getByRole('button', { name: /Add another sample/ })).toHaveCount(0);
  });
});

test('each generators tab passes the accessibility check in both themes', async ({ openApp, checkA11y }) => {
  const page = await openApp({ path: '/generators', waitForShell: true });
  await expect(page.getByRole('heading', { name: 'Cover letters' })).toBeVisible();
  await checkA11y();
  await page.getByRole('tab', { name: 'Email replies' }).click();
  await expect(page.getByRole('heading', { name: 'Email replies' })).toBeVisible();
  await checkA11y();
  await page.getByRole('tab', { name: 'AI Voice' }).click();
  await expect(page.getByLabel(/^Sample 1/)).toHaveValue(/\S/);
  await checkA11y();
});

test.describe('a double click on a create makes one call', () => {
  const cases: {
    what: string;
    path: string;
    open: string;
    fill: (page: Page) => Promise<void>;
    button: string;
    done: string;
  }[] = [
    {
      what: 'a cover letter',
      path: '/api/cover-letter/generate',
      open: '/cover-letter',
      fill: async (page) => {
        await page.getByLabel('Company Name').fill('Acme');
        await page.getByLabel('Job Title').fill('SRE');
        await page.getByLabel('Job Description').fill('Keep things up.');
      },
      button: 'Generate cover letter',
      done: 'Cover letter generated and saved to history',
    },
    {
      what: 'an e-mail reply',
      path: '/api/email-responder/generate',
      open: '/email',
      fill: (page) => page.getByLabel('Email Received').fill('Hi Jordan, can you talk tomorrow? Thanks, Priya'),
      button: 'Generate Response',
      done: 'Reply drafted',
    },
    {
      what: 'a reply rule',
      path: '/api/response-rules',
      open: '/generators?tab=email',
      fill: async (page) => {
        await page.getByRole('button', { name: 'Rules' }).click();
        await page.getByRole('button', { name: 'Add rule' }).click();
        await page.getByPlaceholder('e.g. "Thank recruiters by name"').fill('Sign off warmly');
        await page.getByPlaceholder('Instruction the AI should follow when drafting the response.').fill('End with "Best,".');
      },
      button: 'Save rule',
      done: 'Rule added.',
    },
  ];
  for (const c of cases) {
    test(`${c.what}: the second click while the first call runs does nothing`, async ({ openApp, standin, page }) => {
      await standin.setState({ generators: { generationDelayMs: 0 } });
      await openApp({ path: c.open, waitForShell: true });
      await c.fill(page);
      const call = await holdCalls(page, `**${c.path}`);
      await page.getByRole('button', { name: c.button }).dblclick();
      await call.release();
      await expectToast(page, c.done);
      const sent = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === c.path);
      expect(sent).toHaveLength(1);
    });
  }
});
