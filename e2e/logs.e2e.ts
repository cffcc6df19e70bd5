import { readFileSync } from 'node:fs';
import type { Page } from '@playwright/test';
import { expect, expectToast, type Standin, test } from './fixtures.ts';

test.use({ acceptDownloads: true });

const countLine = (page: Page) => page.getByTestId('log-count');

async function shownAndTotal(page: Page): Promise<{ shown: number; total: number }> {
  const m = /^(\d+) of (\d+) entries/.exec((await countLine(page).textContent()) ?? '');
  return m ? { shown: Number(m[1]), total: Number(m[2]) } : { shown: -1, total: -1 };
}
const total = async (page: Page) => (await shownAndTotal(page)).total;

/** How many lines the stand-in holds for a board. */
async function stored(standin: Standin, slug: string): Promise<number> {
  const res = await fetch(`${standin.url}/api/logs/${slug}?lines=20000`, { headers: { 'X-API-Key': standin.key } });
  return ((await res.json()) as { logs: unknown[] }).logs.length;
}

const drawnLevels = (page: Page) =>
  page.locator('.log-line').evaluateAll((els) => [...new Set(els.map((e) => e.className.replace('log-line ', '')))]);

const today = () => new Date().toISOString().slice(0, 10);

test('a log at 200 lines a second: levels, search, pause, both exports and clear', async ({ openApp, standin, checkA11y, screenshots }) => {
  await standin.setState({ logs: { rate: { linkedin: 200 } } });
  const page = await openApp({ path: '/platforms/linkedin/logs', waitForShell: true });
  await expect(page.getByRole('heading', { name: 'LinkedIn logs' })).toBeVisible();
  await expect(page.getByTestId('tail-state')).toHaveText('Live tail');
  await expect.poll(() => total(page)).toBeGreaterThan(500);
  // Every line is counted once: the parts add up to the whole, debug lines included.
  const line = (await countLine(page).textContent()) ?? '';
  const parts = [...line.matchAll(/(\d+) (?:info|warnings?|errors?|debug|other)\b/g)].reduce((n, m) => n + Number(m[1]), 0);
  expect(parts, line).toBe(Number(/of (\d+) entr/.exec(line)?.[1]));
  expect(line).toMatch(/ · [1-9]\d* debug$/);

  // "warning" from the fetch and "WARN" live are both warnings, and both counted.
  await page.getByRole('button', { name: 'Warnings', exact: true }).click();
  await expect(page.locator('.log-line').first()).toBeVisible();
  expect(await drawnLevels(page)).toEqual(['log-line--warning']);
  await expect(page.locator('.log-line', { hasText: 'WARNING ⚠ CAPTCHA shown' }).first()).toBeVisible();
  await expect(page.locator('.log-line', { hasText: 'WARNING Slow response' }).first()).toBeVisible();
  await expect(countLine(page)).toHaveText(/^\d+ of \d+ entries · \d+ info · [1-9]\d* warnings? · [1-9]\d* errors? · \d+ debug$/);

  // The search ignores case; errors are read from the level, not from words in the message.
  await page.getByRole('button', { name: 'Errors', exact: true }).click();
  await page.getByRole('searchbox', { name: 'Search the log' }).fill('TIMEOUT');
  await expect(page.locator('.log-line').first()).toContainText('Timeout waiting for');
  expect(await drawnLevels(page)).toEqual(['log-line--error']);

  // Paused: the socket closes, so the page holds still while the board writes on.
  await page.getByRole('button', { name: 'Pause' }).click();
  await expect(page.getByTestId('tail-state')).toHaveText('Tail paused');
  const held = await total(page);
  const written = await stored(standin, 'linkedin');
  await expect.poll(() => stored(standin, 'linkedin')).toBeGreaterThan(written + 300);
  expect(await total(page)).toBe(held);
  await checkA11y();
  await screenshots('board-log');

  // Export saves what is shown, one line each.
  await page.getByRole('searchbox', { name: 'Search the log' }).fill('');
  await page.getByRole('button', { name: 'All', exact: true }).click();
  await page.getByRole('searchbox', { name: 'Search the log' }).fill('applied to');
  const { shown } = await shownAndTotal(page);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export', exact: true }).click()]);
  // The toast stands for a few seconds only: check it before reading the file.
  await expectToast(page, `Exported ${shown} log lines`);
  expect(download.suggestedFilename()).toBe(`LinkedIn-logs-${today()}.txt`);
  const lines = readFileSync((await download.path())!, 'utf8').split('\n');
  expect(lines).toHaveLength(shown);
  for (const line of lines) expect(line).toMatch(/INFO:? ✓ Applied to /);

  // The sanitized copy comes from the backend; a refusal saves nothing.
  const [sanitized] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('button', { name: 'Export Logs (Sanitized)' }).click(),
  ]);
  await expectToast(page, 'Sanitized logs exported');
  expect(sanitized.suggestedFilename()).toBe(`corvane-logs-linkedin-${today()}.txt`);
  const text = readFileSync((await sanitized.path())!, 'utf8');
  expect(text).toContain('[selector]');
  expect(text).not.toContain('#apply-button-primary');
  // Only the export is refused (a refusal is sent again once with a fresh key, and refused again);
  // the page's own read of the same path goes on answering.
  await standin.script({
    path: '/api/logs/linkedin',
    query: { export: 'true' },
    count: -1,
    status: 403,
    detail: 'Exports are switched off',
  });
  await page.getByRole('button', { name: 'Export Logs (Sanitized)' }).click();
  await expectToast(page, 'Failed to export: Exports are switched off');

  // Clearing asks for this board, clears the backend's log and the page's lines.
  await standin.setState({ logs: { rate: { linkedin: 0 } } });
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  const dialog = page.getByRole('alertdialog', { name: 'Clear all LinkedIn logs?' });
  await expect(dialog).toContainText('This cannot be undone.');
  await dialog.getByRole('button', { name: 'Clear' }).click();
  await expectToast(page, 'Logs cleared');
  await expect(page.getByText('Nothing to report. The bot hasn’t left the house yet.')).toBeVisible();
  expect(await stored(standin, 'linkedin')).toBe(0);
});

test('the lines outlive the page, and the recent lines join the live ones once each', async ({ openApp, standin }) => {
  await standin.setState({ logs: { rate: { indeed: 100 } } });
  const page = await openApp({ path: '/platforms/indeed/logs', waitForShell: true });
  await expect.poll(() => total(page)).toBeGreaterThan(400);
  await standin.setState({ logs: { rate: { indeed: 0 } } });
  // Once the board stops writing, the page holds every line it received.
  let last = -1;
  await expect.poll(async () => {
    const now = await total(page);
    const same = now === last;
    last = now;
    return same;
  }, { intervals: [300] }).toBe(true);

  // Away and back in the window: the buffer is still there, and reading the log again adds nothing twice.
  await page.getByRole('link', { name: '← Dashboard' }).click();
  await expect(page.getByRole('heading', { name: 'Platforms' })).toBeVisible();
  await page.goBack();
  await expect(page.getByRole('heading', { name: 'Indeed logs' })).toBeVisible();
  await expect(countLine(page)).toBeVisible();
  expect(await total(page)).toBeGreaterThanOrEqual(last);
  const all = await stored(standin, 'indeed');
  await expect.poll(() => total(page)).toBe(all);
  await expect(page.getByText('Reading the log…')).toHaveCount(0);

  // The oldest lines came from the read, the newest from the socket: all on the one clock.
  await page.getByTestId('log-view').evaluate((el) => el.scrollTo({ top: 0 }));
  await expect(page.locator('.log-line').first()).toHaveText(/^\d{1,2}:\d\d:\d\d\b/);
  const texts = await page.locator('.log-line').allTextContents();
  expect(texts.filter((t) => !/^\d{1,2}:\d\d:\d\d\b/.test(t))).toEqual([]);
});

test('a board without lines, and filters nothing passes', async ({ openApp, checkA11y }) => {
  const page = await openApp({ path: '/platforms/wellfound/logs', waitForShell: true });
  await expect(page.getByText('Nothing to report. The bot hasn’t left the house yet.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Export', exact: true })).toBeDisabled();
  await checkA11y();
  const linkedin = await openApp({ path: '/platforms/linkedin/logs' });
  await linkedin.getByRole('searchbox', { name: 'Search the log' }).fill('no line says this');
  await expect(linkedin.getByText('Nothing matches — try clearing a filter or widening the time window.')).toBeVisible();
});

/** How far the end of the log is below the bottom of its view, in pixels, once each of the next `batches` lines arrive. */
const behindAfterBatches = (page: Page, batches: number) =>
  page.getByTestId('log-view').evaluate(
    (view, n) =>
      new Promise<number[]>((resolve) => {
        const seen: number[] = [];
        const rows = view.querySelector('.log-rows')!;
        // A batch makes the list taller; its distance is read once the frame after it is drawn.
        const watch = new ResizeObserver(() =>
          requestAnimationFrame(() => {
            seen.push(view.scrollHeight - view.scrollTop - view.clientHeight);
            if (seen.length === n) {
              watch.disconnect();
              resolve(seen);
            }
          }),
        );
        watch.observe(rows);
      }),
    batches,
  );

test('auto-scroll keeps the last line in view during a flood, and comes back on at the end', async ({ openApp, standin }) => {
  await standin.setState({ logs: { rate: { linkedin: 50 } } });
  const page = await openApp({ path: '/platforms/linkedin/logs', waitForShell: true });
  await expect.poll(() => total(page)).toBeGreaterThan(100);
  const autoScroll = page.getByRole('checkbox', { name: 'Auto-scroll' });
  await expect(autoScroll).toBeChecked();
  for (const behind of await behindAfterBatches(page, 15)) expect(behind).toBeLessThanOrEqual(20);

  // Scrolled up by hand: auto-scroll goes off; back down to the end: it comes on again while lines pour in.
  const view = page.getByTestId('log-view');
  await view.hover();
  await page.mouse.wheel(0, -600);
  await expect(autoScroll).not.toBeChecked();
  await page.mouse.wheel(0, 1_000_000);
  await expect(autoScroll).toBeChecked();
  for (const behind of await behindAfterBatches(page, 5)) expect(behind).toBeLessThanOrEqual(20);
});
