// The assistant: the AI answer cache, the live helper and the answer check.
import { readFile } from 'node:fs/promises';
import type { Download, Page } from '@playwright/test';
import { expect, expectToast, holdClock, holdCalls, type Standin, test } from './fixtures.ts';

test.use({ acceptDownloads: true });

const today = () => new Date().toISOString().slice(0, 10);
const confirmWith = (page: Page, label: string) => page.getByRole('alertdialog').getByRole('button', { name: label, exact: true }).click();
const article = (page: Page, question: string) => page.locator('article').filter({ hasText: question });

async function downloaded(page: Page, start: () => Promise<unknown>): Promise<{ name: string; text: string }> {
  const [download] = await Promise.all([page.waitForEvent('download'), start()]) as [Download, unknown];
  return { name: download.suggestedFilename(), text: await readFile((await download.path())!, 'utf8') };
}

async function clipboardText(page: Page): Promise<string> {
  return page.evaluate(() => navigator.clipboard.readText());
}

const searches = async (standin: Standin) =>
  (await standin.requests()).filter((r) => r.method === 'GET' && r.path === '/api/ai-cache').map((r) => r.query);

test.describe('auto-answered', () => {
  test('searches once the typing settles, with "&" encoded', async ({ page, openApp, standin }) => {
    await page.clock.install();
    await openApp({ path: '/assistant', waitForShell: true });
    await expect(page.getByText('Used 18×', { exact: true })).toBeVisible();
    const before = (await searches(standin)).length;

    // Typing takes no time on the page's clock: only its settling sends the search.
    await holdClock(page);
    await page.getByRole('searchbox', { name: 'Search cached answers' }).pressSequentially('salary & ben');
    await page.clock.runFor(290);
    await expect(page.getByRole('button', { name: /^Do you require visa sponsorship/ })).toBeVisible();
    expect(await searches(standin)).toHaveLength(before);
    const sponsorship = page.getByRole('button', { name: /^Do you require visa sponsorship/ });
    await expect
      .poll(async () => {
        await page.clock.runFor(10);
        return sponsorship.count();
      })
      .toBe(0);
    await expect(page.getByRole('button', { name: /^Salary & benefits/ })).toBeVisible();
    expect((await searches(standin)).slice(before)).toEqual(['?search=salary+%26+ben']);
  });

  test('edits, copies and deletes an answer; blanks are refused', async ({ page, openApp, standin, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await openApp({ path: '/assistant', waitForShell: true });
    const entry = article(page, 'How many years of TypeScript experience do you have?');
    await entry.getByRole('button', { name: /^How many years/ }).click();
    await expect(entry.getByText(/^Last used .* · created .*$/)).toBeVisible();

    await entry.getByRole('button', { name: 'Copy', exact: true }).click();
    await expectToast(page, 'Answer copied');
    expect(await clipboardText(page)).toBe('7');

    await entry.getByRole('button', { name: 'Edit', exact: true }).click();
    const editor = entry.getByRole('textbox', { name: 'Edit answer' });
    await editor.fill('   ');
    await entry.getByRole('button', { name: 'Save answer' }).click();
    await expectToast(page, 'An answer cannot be empty.');
    await editor.fill('  8 years  ');
    await entry.getByRole('button', { name: 'Save answer' }).click();
    await expectToast(page, 'Answer updated — this is what replays next run.');
    await expect(entry.getByText('You edited it', { exact: true })).toBeVisible();
    await expect(entry.getByText('8 years', { exact: true })).toBeVisible();
    const puts = (await standin.requests()).filter((r) => r.method === 'PUT');
    expect(puts.map((r) => [r.path, r.body])).toEqual([['/api/ai-cache/4', { answer: '8 years' }]]);

    await entry.getByRole('button', { name: 'Delete cached answer' }).click();
    await confirmWith(page, 'Delete');
    await expectToast(page, 'Deleted');
    await expect(entry).toHaveCount(0);
    await expect(page.getByRole('definition').first()).toHaveText('11');
  });

  test('two deletes at once: each card waits for its own call and reports its own outcome', async ({ page, openApp, standin }) => {
    await openApp({ path: '/assistant', waitForShell: true });
    await standin.script({ path: '/api/ai-cache/4', method: 'DELETE', status: 409, detail: 'Locked' });
    const typescript = article(page, 'How many years of TypeScript experience do you have?');
    const visa = article(page, 'Do you require visa sponsorship now or in the future?');
    const typescriptCall = await holdCalls(page, '**/api/ai-cache/4');
    const visaCall = await holdCalls(page, '**/api/ai-cache/2');
    for (const card of [typescript, visa]) {
      await card.getByRole('button', { name: 'Delete cached answer' }).click();
      await confirmWith(page, 'Delete');
    }
    await expect(typescript.getByRole('button', { name: 'Delete cached answer' })).toBeDisabled();
    await expect(visa.getByRole('button', { name: 'Delete cached answer' })).toBeDisabled();

    await visaCall.release();
    await expectToast(page, 'Deleted');
    await expect(visa).toHaveCount(0);
    await expect(typescript.getByRole('button', { name: 'Delete cached answer' })).toBeDisabled();

    await typescriptCall.release();
    await expectToast(page, 'Failed: Locked. The cached answer was not deleted.');
    await expect(typescript.getByRole('button', { name: 'Delete cached answer' })).toBeEnabled();
  });

  test('exports the listed answers, then regenerates and clears the cache', async ({ page, openApp, standin }) => {
    await openApp({ path: '/assistant', waitForShell: true });
    await page.getByRole('searchbox', { name: 'Search cached answers' }).fill('legal');
    await expect(page.getByRole('button', { name: /^Do you require/ })).toHaveCount(0);

    const file = await downloaded(page, () => page.getByRole('button', { name: 'Export JSON' }).click());
    expect(file.name).toBe(`ai-cache-${today()}.json`);
    const exported = JSON.parse(file.text);
    expect(exported.map((e: { question: string }) => e.question)).toEqual(['What is your full legal name?']);
    expect(Object.keys(exported[0])).toEqual([
      'id', 'question', 'normalizedQuestion', 'answer', 'source', 'platform', 'timesUsed', 'costSavedCents', 'costSavedDollars', 'lastUsed', 'createdAt',
    ]);
    expect(file.text.split('\n')[1]).toBe('  {');

    await page.getByRole('searchbox', { name: 'Search cached answers' }).fill('');
    await page.getByRole('button', { name: 'Regenerate' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('The current cache will be cleared so the AI re-answers next run.');
    const marking = await holdCalls(page, '**/api/ai-cache/regenerate');
    await confirmWith(page, 'Regenerate');
    await expect(page.getByRole('button', { name: 'Marking…' })).toBeDisabled();
    await marking.release();
    await expectToast(page, 'Cache marked for regeneration');
    await expect(page.getByText('Nothing cached yet.', { exact: true })).toBeVisible();
    await expect(page.getByRole('button', { name: 'Clear' })).toBeDisabled();

    await standin.setState({ answers: { cache: [{ id: 1, raw_question: 'Only one?', answer: 'Yes', source: 'ai' }] } });
    await page.reload();
    await page.getByRole('button', { name: 'Clear', exact: true }).click();
    await confirmWith(page, 'Clear');
    await expectToast(page, 'Cache cleared');
    await expect(page.getByText('Nothing cached yet.', { exact: true })).toBeVisible();
    const calls = (await standin.requests()).filter((r) => r.method === 'POST' || r.method === 'DELETE').map((r) => `${r.method} ${r.path}`);
    expect(calls).toEqual(['POST /api/ai-cache/regenerate', 'DELETE /api/ai-cache']);
  });
});

test.describe('live helper', () => {
  test('adds, edits and removes pairs; a failed removal puts the pair back', async ({ page, openApp, standin }) => {
    await openApp({ path: '/assistant?tab=helper', waitForShell: true });
    await expect(page.getByText('3 pairs • 1 easy • 1 hard', { exact: true })).toBeVisible();

    await page.getByRole('button', { name: 'Add Q&A' }).click();
    const editor = page.getByRole('form', { name: 'Edit question and answer' });
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Add a question or answer before saving.');
    await expect(editor.getByText('Unsaved changes'), 'a blank pair holds nothing to lose').toHaveCount(0);
    await editor.getByLabel('Interview question').fill('Why this team?');
    await expect(editor.getByText('Unsaved changes')).toBeVisible();
    await editor.getByLabel('Your answer').fill('Because it ships.');
    await editor.getByLabel('Difficulty').selectOption('hard');
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Saved.');
    await expect(page.getByText('4 pairs • 1 easy • 2 hard', { exact: true })).toBeVisible();
    const [created] = (await standin.requests()).filter((r) => r.method === 'POST');
    expect(created.body).toEqual({
      session_name: 'Why this team?',
      raw_input: '',
      qa_pairs: [{ question: 'Why this team?', answer: 'Because it ships.', category: 'General', difficulty: 'hard' }],
    });

    // A pair stored without its own id is addressed through its session.
    const fiveYears = article(page, 'Where do you see yourself in five years?');
    await fiveYears.getByRole('button', { name: 'Edit answer' }).click();
    await editor.getByLabel('Category').fill('Career');
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Saved.');
    await expect(fiveYears.getByText('Career', { exact: true })).toBeVisible();
    const [updated] = (await standin.requests()).filter((r) => r.method === 'PUT');
    expect(updated.path).toBe('/api/manual-qa/qa/s-2-0');
    expect(updated.body).toMatchObject({ category: 'Career', session_id: 's-2', question_idx: 0, created: '2025-12-28' });

    await standin.script({ path: '/api/manual-qa/qa/p-2', method: 'DELETE', status: 409, detail: 'Locked.' });
    const bug = article(page, 'Walk me through a hard bug you fixed.');
    await bug.getByRole('button', { name: 'Delete answer' }).click();
    await expect(page.getByRole('alertdialog')).toContainText('Remove "Walk me through a hard bug you fixed."?');
    await confirmWith(page, 'Remove');
    await expectToast(page, 'Couldn\'t remove "Walk me through a hard bug you fixed.": Locked.');
    await expect(bug).toBeVisible();
    await bug.getByRole('button', { name: 'Delete answer' }).click();
    await confirmWith(page, 'Remove');
    await expectToast(page, 'Removed "Walk me through a hard bug you fixed.".');
    await expect(bug).toHaveCount(0);
  });

  test('a refused save keeps what was typed in the open editor; Cancel puts the stored answer back', async ({ page, openApp, standin }) => {
    await openApp({ path: '/assistant?tab=helper', waitForShell: true });
    await standin.script({ path: '/api/manual-qa/qa/p-2', method: 'PUT', status: 409, detail: 'Locked.' });
    const bug = article(page, 'Walk me through a hard bug you fixed.');
    const stored = (await bug.locator('.qa-card__answer').textContent()) ?? '';
    expect(stored).not.toBe('A race in the retry loop.');
    await bug.getByRole('button', { name: 'Edit answer' }).click();
    const editor = page.getByRole('form', { name: 'Edit question and answer' });
    await editor.getByLabel('Your answer').fill('A race in the retry loop.');
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, "Couldn't save: Locked.");

    // The editor is open again with the typed text, ready for another try.
    await expect(editor.getByLabel('Your answer')).toHaveValue('A race in the retry loop.');
    await expect(editor.getByText('Unsaved changes')).toBeVisible();
    await expect(bug).toHaveCount(0);
    await editor.getByRole('button', { name: 'Cancel' }).click();
    await expect(bug.locator('.qa-card__answer')).toHaveText(stored);
    await expect(bug.getByText('not saved', { exact: true })).toHaveCount(0);
    await bug.getByRole('button', { name: 'Edit answer' }).click();
    await expect(editor.getByLabel('Your answer')).toHaveValue(stored);
    await expect(editor.getByText('Unsaved changes')).toHaveCount(0);

    await editor.getByLabel('Your answer').fill('A race in the retry loop.');
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Saved.');
    await expect(bug).toContainText('A race in the retry loop.');
    await expect(bug.getByText('not saved', { exact: true })).toHaveCount(0);
  });

  test('a pair removed elsewhere while typed into is said where it stood, its typing kept, and created again only on request', async ({
    page,
    openApp,
    standin,
  }) => {
    await openApp({ path: '/assistant?tab=helper', waitForShell: true });
    const bug = article(page, 'Walk me through a hard bug you fixed.');
    await bug.getByRole('button', { name: 'Edit answer' }).click();
    const editor = page.getByRole('form', { name: 'Edit question and answer' });
    await editor.getByLabel('Your answer').fill('A race in the retry loop.');
    await standin.api('DELETE', '/api/manual-qa/qa/p-2');
    await editor.getByRole('button', { name: 'Save' }).click();
    const notice = page.getByRole('status').filter({ hasText: 'This entry was removed elsewhere.' });
    await expect(notice).toBeVisible();
    await expect(editor.getByLabel('Your answer')).toHaveValue('A race in the retry loop.');
    expect((await standin.requests()).filter((r) => r.method === 'PUT' || r.method === 'POST')).toEqual([]);

    await notice.getByRole('button', { name: 'Add it again' }).click();
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Saved.');
    await expect(notice).toHaveCount(0);
    const { sessions } = await standin.api<{ sessions: { qa_pairs: { answer: string }[] }[] }>('GET', '/api/manual-qa/sessions');
    expect(sessions.flatMap((s) => s.qa_pairs).filter((p) => p.answer === 'A race in the retry loop.')).toHaveLength(1);
  });

  test('an edit closed without saving stays marked through a new read of the list, and leaving asks first', async ({ page, openApp, standin }) => {
    await openApp({ path: '/assistant?tab=helper', waitForShell: true });
    const bug = article(page, 'Walk me through a hard bug you fixed.');
    await bug.getByRole('button', { name: 'Edit answer' }).click();
    const editor = page.getByRole('form', { name: 'Edit question and answer' });
    await editor.getByLabel('Your answer').fill('A race in the retry loop.');
    // Opening another pair closes this editor and keeps what was typed.
    await article(page, 'Tell me about yourself.').getByRole('button', { name: 'Edit answer' }).click();
    await editor.getByRole('button', { name: 'Cancel' }).click();
    await expect(bug.getByText('not saved', { exact: true })).toBeVisible();

    // Another pair changes in the store, and removing a third reads the list again.
    await standin.setState({
      answers: {
        sessions: [
          {
            id: 's-1',
            created_at: '2025-12-20',
            qa_pairs: [
              { id: 'p-1', question: 'Tell me about yourself.', answer: 'Changed elsewhere.', category: 'General', difficulty: 'easy' },
              { id: 'p-2', question: 'Walk me through a hard bug you fixed.', answer: 'Stored answer.', category: 'Technical', difficulty: 'hard' },
            ],
          },
          { id: 's-2', created_at: '2025-12-28', qa_pairs: [{ question: 'Where do you see yourself in five years?', answer: 'Leading.', category: '', difficulty: 'medium' }] },
        ],
      },
    });
    await article(page, 'Where do you see yourself in five years?').getByRole('button', { name: 'Delete answer' }).click();
    await confirmWith(page, 'Remove');
    await expectToast(page, 'Removed "Where do you see yourself in five years?".');
    await expect(article(page, 'Tell me about yourself.')).toContainText('Changed elsewhere.');
    await expect(bug).toContainText('A race in the retry loop.');
    await expect(bug.getByText('not saved', { exact: true })).toBeVisible();

    await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
    const leave = page.getByRole('alertdialog', { name: 'Unsaved changes' });
    await leave.getByRole('button', { name: 'Stay' }).click();
    await expect(leave).toHaveCount(0);

    await bug.getByRole('button', { name: 'Edit answer' }).click();
    await editor.getByRole('button', { name: 'Save' }).click();
    await expectToast(page, 'Saved.');
    await expect(bug.getByText('not saved', { exact: true })).toHaveCount(0);
    await page.getByRole('navigation').getByRole('link', { name: 'Dashboard', exact: true }).click();
    await expect(page).toHaveURL(/\/$/);
  });

  test('exports every pair on screen, the unsaved one too, as CSV, JSON and text, and copies them', async ({ page, openApp, standin, context }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await standin.setState({
      answers: {
        sessions: [
          {
            id: 's-9',
            created_at: '2026-01-02',
            qa_pairs: [{ id: 'p-9', question: 'Why "us"?', answer: 'Because, frankly,\nyou ship — vraiment.', category: '', difficulty: 'easy' }],
          },
        ],
      },
    });
    await openApp({ path: '/assistant?tab=helper', waitForShell: true });
    await page.getByRole('button', { name: 'Add Q&A' }).click();
    const editor = page.getByRole('form', { name: 'Edit question and answer' });
    await editor.getByLabel('Interview question').fill('Zürich?');
    await editor.getByRole('button', { name: 'Cancel' }).click();
    await expect(page.getByText('2 pairs • 1 easy • 0 hard', { exact: true })).toBeVisible();

    const exportAs = (choice: string) =>
      downloaded(page, async () => {
        await page.getByRole('button', { name: 'Export', exact: true }).click();
        await page.getByRole('menuitem', { name: choice }).click();
      });

    expect(await exportAs('Export as CSV')).toEqual({
      name: `live-helper-${today()}.csv`,
      text: 'Question,Answer,Category,Difficulty\n"Why ""us""?","Because, frankly,\nyou ship — vraiment.","","easy"\n"Zürich?","","General","medium"',
    });
    await expectToast(page, 'Exported 2 answers as CSV.');
    const json = await exportAs('Export as JSON');
    expect(json.name).toBe(`live-helper-${today()}.json`);
    expect(JSON.parse(json.text)).toEqual([
      { question: 'Why "us"?', answer: 'Because, frankly,\nyou ship — vraiment.', category: '', difficulty: 'easy' },
      { question: 'Zürich?', answer: '', category: 'General', difficulty: 'medium' },
    ]);
    expect(await exportAs('Export as plain text')).toEqual({
      name: `live-helper-${today()}.txt`,
      text: 'Q1: Why "us"?\nA1: Because, frankly,\nyou ship — vraiment.\nDifficulty: easy\n\nQ2: Zürich?\nA2: \nCategory: General\nDifficulty: medium\n',
    });

    await page.getByRole('button', { name: 'Export', exact: true }).click();
    await page.getByRole('menuitem', { name: 'Copy all to clipboard' }).click();
    await expectToast(page, 'Copied 2 pairs to clipboard.');
    expect(await clipboardText(page)).toBe('Q1: Why "us"?\nA1: Because, frankly,\nyou ship — vraiment.\n\nQ2: Zürich?\nA2: ');

    // A click outside closes the menu.
    await page.getByRole('button', { name: 'Export', exact: true }).click();
    await expect(page.getByRole('menu')).toBeVisible();
    await page.getByRole('heading', { name: 'Live helper' }).click();
    await expect(page.getByRole('menu')).toHaveCount(0);
  });
});

test.describe('check answers', () => {
  test('a check polls every 3 s while it runs and stops when it is done', async ({ page, openApp, standin }) => {
    await page.clock.install();
    // The page's own clock at each read of the check, kept in the page: a read
    // made before a later one is always listed before it.
    await page.addInitScript(() => {
      const times: number[] = [];
      Object.assign(window, { __checkReads: times });
      const fetchFirst = window.fetch.bind(window);
      window.fetch = (input, init) => {
        const url = new URL(input instanceof Request ? input.url : String(input), location.href);
        if ((init?.method ?? 'GET') === 'GET' && url.pathname === '/api/answer-review') times.push(Date.now());
        return fetchFirst(input, init);
      };
    });
    const readTimes = () => page.evaluate(() => (window as unknown as { __checkReads: number[] }).__checkReads.slice());
    await openApp({ path: '/assistant?tab=review', waitForShell: true });
    const status = page.getByRole('status').filter({ hasText: 'Fix an answer once' });
    await expect(status).toHaveText(/^Last checked .*\. 4 answers not checked yet\. Fix an answer once and every later form uses the fix\.$/);
    await holdClock(page);
    // With the clock paused, answers reach the screen as the clock moves on.
    const settle = async (text: string | RegExp) =>
      expect
        .poll(async () => {
          await page.clock.runFor(10);
          return status.textContent();
        })
        .toMatch(text);

    const readsBefore = (await readTimes()).length;
    await page.getByRole('button', { name: 'Check my answers' }).click();
    await settle('Checking… 0 of 12 answers so far.');
    await expect(page.getByRole('button', { name: 'Checking…' })).toBeDisabled();
    expect(await readTimes()).toHaveLength(readsBefore + 1);

    await page.clock.runFor(3_000);
    await settle('Checking… 3 of 12 answers so far.');
    for (const reviewed of [6, 9]) {
      await page.clock.runFor(3_000);
      await settle(`Checking… ${reviewed} of 12 answers so far.`);
    }
    await page.clock.runFor(3_000);
    await settle(/^Last checked .*\. Fix an answer once/);
    await expect(page.getByText('Worth a look', { exact: true }).first()).toBeVisible();
    await expect(page.getByRole('heading', { name: 'How many years of TypeScript experience do you have?' })).toBeVisible();

    // The next read is the one a new check asks for: none came in between.
    await page.clock.runFor(30_000);
    await page.getByRole('button', { name: 'Check my answers' }).click();
    await settle('Checking… 0 of 12 answers so far.');
    const reads = (await readTimes()).slice(readsBefore);
    const gaps = reads.slice(1).map((t, i) => t - reads[i]);
    expect(gaps, 'four reads while it runs, then none until the next check').toHaveLength(5);
    expect(Math.min(...gaps.slice(0, 4)), 'no read before 3 s').toBeGreaterThanOrEqual(3_000);
    expect(gaps[4], 'no read once the check is done').toBeGreaterThanOrEqual(30_000);
  });

  test('starting a check that the backend already runs says so and changes nothing', async ({ openApp, standin, page }) => {
    await openApp({ path: '/assistant?tab=review', waitForShell: true });
    const start = page.getByRole('button', { name: 'Check my answers' });
    await expect(start).toBeEnabled();
    // The backend starts one by itself while the page's call is on its way: the page has not heard.
    const call = await holdCalls(page, /\/api\/answer-review\/run$/);
    await start.click();
    await standin.setState({ answers: { review: { run: { running: true, plan: [1, 2, 3, 4], reviewed: 0, flagged: 0, error: null, finished_at: null }, step: 1 } } });
    await call.release();
    await expectToast(page, 'A check is already running.');
    await expect(page.getByRole('button', { name: 'Checking…' })).toBeDisabled();
    await expect(page.getByRole('heading', { name: 'Have you ever been convicted of a felony?' })).toBeVisible();
    const runs = (await standin.requests()).filter((r) => r.path === '/api/answer-review/run');
    expect(runs).toHaveLength(1);
  });

  const flagged = (id: string, cacheId: number, question: string, verdict: string, suggestion = '') => ({
    id,
    cache_id: cacheId,
    question,
    answer: 'old',
    verdict,
    reason: 'Does not fit your records.',
    suggested_answer: suggestion,
    platform: 'dice',
    times_used: 2,
    reviewed_at: null,
  });

  const cached = (id: number, question: string, answer: string) => ({
    id,
    raw_question: question,
    normalized_question: question.toLowerCase(),
    answer,
    source: 'ai',
    platform: 'dice',
    times_used: 2,
    cost_saved_cents: 4,
    cost_saved_dollars: 0.04,
    last_used_at: null,
    created_at: null,
  });

  test('each resolution refreshes the answer cache', async ({ openApp, standin, page }) => {
    await standin.setState({
      answers: {
        cache: [
          cached(4, 'How many years of TypeScript experience do you have?', '7'),
          cached(7, 'Have you ever been convicted of a felony?', 'No'),
          cached(11, 'Do you hold a security clearance?', 'NA'),
          cached(12, 'Which time zone do you work in?', 'Eastern Time (UTC−5)'),
        ],
        review: {
          items: [
            flagged('r-4', 4, 'How many years of TypeScript experience do you have?', 'wrong', '8'),
            flagged('r-12', 12, 'Which time zone do you work in?', 'check'),
            flagged('r-11', 11, 'Do you hold a security clearance?', 'check', 'No'),
            flagged('r-7', 7, 'Have you ever been convicted of a felony?', 'wrong'),
          ],
        },
      },
    });
    await openApp({ path: '/assistant', waitForShell: true });
    await expect(page.getByRole('button', { name: /^Which time zone/ })).toContainText('Eastern Time (UTC−5)');
    const tab = (name: string) => page.getByRole('tab', { name }).click();
    await tab('Check answers');
    await expect(page.getByText('Looks wrong', { exact: true }).first()).toBeVisible();

    const item = (q: string) => article(page, q);
    await expect(item('Which time zone do you work in?').getByRole('button', { name: 'Use suggestion' })).toHaveCount(0);
    await item('How many years of TypeScript experience do you have?').getByRole('button', { name: 'Use suggestion' }).click();
    await expectToast(page, 'Saved — later forms use the suggested answer.');

    await item('Which time zone do you work in?').getByRole('button', { name: 'Edit' }).click();
    const answer = page.getByRole('textbox', { name: 'Your answer' });
    await expect(answer).toHaveValue('old');
    await answer.fill('  Eastern Time  ');
    await page.getByRole('button', { name: 'Save answer' }).click();
    await expectToast(page, 'Saved — later forms use your answer.');

    await item('Do you hold a security clearance?').getByRole('button', { name: "It's fine" }).click();
    await expectToast(page, 'Kept as it is.');

    await item('Have you ever been convicted of a felony?').getByRole('button', { name: 'Forget it (ask again)' }).click();
    await confirmWith(page, 'Forget it');
    await expectToast(page, 'Forgotten — the next form will ask the AI again.');
    await expect(page.getByText('Nothing to fix.', { exact: true })).toBeVisible();

    const resolves = (await standin.requests()).filter((r) => r.path.endsWith('/resolve')).map((r) => [r.path, r.body]);
    expect(resolves).toEqual([
      ['/api/answer-review/r-4/resolve', { action: 'accept_suggestion' }],
      ['/api/answer-review/r-12/resolve', { action: 'edit', answer: 'Eastern Time' }],
      ['/api/answer-review/r-11/resolve', { action: 'keep' }],
      ['/api/answer-review/r-7/resolve', { action: 'forget' }],
    ]);

    // The cache was read before; each resolution made it stale, so it shows the changes at once.
    await tab('Auto-answered');
    await expect(page.getByRole('button', { name: /^Which time zone/ })).toContainText('Eastern Time');
    await expect(page.getByRole('button', { name: /^Which time zone/ })).not.toContainText('UTC');
    await expect(article(page, 'How many years of TypeScript').getByText('You edited it', { exact: true })).toBeVisible();
    await expect(page.getByText('Have you ever been convicted of a felony?')).toHaveCount(0);
  });
});

test.describe('the assistant frame', () => {
  test('tabs replace the address; an unknown tab opens Auto-answered', async ({ openApp, page, baseURL }) => {
    await openApp({ path: '/qa/library', waitForShell: true });
    await page.goto('/assistant?tab=nonsense');
    await expect(page.getByRole('tab', { name: 'Auto-answered' })).toHaveAttribute('aria-selected', 'true');
    await expect(page, 'the unknown tab is replaced by the address of the tab shown').toHaveURL(`${baseURL}/assistant`);
    await page.getByRole('tab', { name: 'Live helper' }).click();
    await expect(page).toHaveURL(`${baseURL}/assistant?tab=helper`);
    await page.getByRole('tab', { name: 'Live helper' }).press('ArrowLeft');
    await expect(page).toHaveURL(`${baseURL}/assistant?tab=review`);
    await page.getByRole('tab', { name: 'Auto-answered' }).click();
    await expect(page).toHaveURL(`${baseURL}/assistant`);
    await page.goBack();
    await expect(page).toHaveURL(`${baseURL}/qa/library`);
  });

  for (const [path, call, what, then] of [
    ['/qa/library', '/api/qa-library', 'your answers', 'Why do you want to work here?'],
    ['/assistant', '/api/ai-cache', 'the cached answers', 'What is your full legal name?'],
    ['/assistant?tab=review', '/api/answer-review', 'the answer check', 'Have you ever been convicted of a felony?'],
    ['/assistant?tab=helper', '/api/manual-qa/sessions', 'your questions and answers', 'Tell me about yourself.'],
  ] as const) {
    test(`${path} says when its list cannot be read and reads it again on request`, async ({ openApp, standin, page }) => {
      await standin.script({ path: call, method: 'GET', status: 409, detail: 'The store is busy.' });
      await openApp({ path, waitForShell: true });
      await expect(page.getByRole('alert').filter({ hasText: `Couldn't load ${what}: The store is busy.` })).toBeVisible();
      await page.getByRole('button', { name: 'Try again' }).click();
      await expect(page.getByText(then, { exact: true }).first()).toBeVisible();
    });
  }

  test('/qa/ai-cache and /qa/manual show their page alone and pass the accessibility check', async ({ openApp, page, checkA11y }) => {
    await openApp({ path: '/qa/ai-cache', waitForShell: true });
    await expect(page.getByRole('heading', { level: 1, name: 'Auto-answered' })).toBeVisible();
    await expect(page.getByRole('tablist')).toHaveCount(0);
    await expect(page.getByText('Where these come from', { exact: true }).first()).toBeVisible();
    await checkA11y();
    await page.goto('/qa/manual');
    await expect(page.getByRole('heading', { level: 1, name: 'Live helper' })).toBeVisible();
    await expect(page.getByRole('tablist')).toHaveCount(0);
    await expect(page.getByText('3 pairs • 1 easy • 1 hard', { exact: true }).first()).toBeVisible();
    await checkA11y();
  });

  for (const [tab, path, ready] of [
    ['auto', '/assistant', 'Where these come from'],
    ['review', '/assistant?tab=review', 'Looks wrong'],
    ['helper', '/assistant?tab=helper', '3 pairs • 1 easy • 1 hard'],
  ] as const) {
    test(`the ${tab} tab is accessible and drawn in both themes`, async ({ openApp, page, checkA11y, screenshots }) => {
      await openApp({ path, waitForShell: true });
      await expect(page.getByText(ready, { exact: true }).first()).toBeVisible();
      if (tab === 'auto') await page.getByRole('button', { name: /^Why do you want to work at our company/ }).click();
      await checkA11y();
      await screenshots(`assistant-${tab}`);
    });
  }
});
