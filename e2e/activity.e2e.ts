import type { Locator, Page } from '@playwright/test';
import { ACCEPTED_AGREEMENT, expect, expectToast, type Standin, test, type Theme } from './fixtures.ts';

const ALL_CHARTS = [
  'trend', 'platform_perf', 'reasons', 'success_rate', 'outcome_funnel', 'job_stats', 'platform_rate',
  'job_titles', 'companies', 'hourly', 'sessions', 'locations', 'heatmap',
];

const chartOrder = (page: Page) => page.locator('[data-chart]').evaluateAll((els) => els.map((e) => e.getAttribute('data-chart')));
const storedCharts = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('corvane_analytics_charts') ?? 'null'));

/** The query texts of the calls to `path` since the last reset, in order. */
async function queriesOf(standin: Standin, path: string): Promise<string[]> {
  return (await standin.requests()).filter((r) => r.path === path).map((r) => r.query);
}

/** Waits until every chart on the page is drawn in `theme`, scrolling each one not yet drawn into view, then scrolls back. */
async function chartsDrawn(scope: Page | Locator, theme: Theme = 'light'): Promise<void> {
  const charts = scope.locator('.echart');
  // The charts come in a chunk of their own, loaded on first use.
  await expect(charts.first()).toBeVisible({ timeout: 60_000 });
  const main = ('mainFrame' in scope ? scope : scope.page()).locator('.app-main');
  const top = await main.evaluate((e) => e.scrollTop);
  await expect
    .poll(() =>
      charts.evaluateAll((els, drawn) => {
        const waiting = els.filter((e) => e.getAttribute('data-chart-drawn') !== drawn);
        waiting[0]?.scrollIntoView({ block: 'center' });
        return waiting.length;
      }, theme),
    )
    .toBe(0);
  await main.evaluate((e, y) => e.scrollTo(0, y), top);
}

test.describe('analytics', () => {
  test('the range and board menus ask again with their days and board', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/analytics', waitForShell: true });
    await expect(page.getByText('Application Velocity')).toBeVisible();
    await expect.poll(() => queriesOf(standin, '/api/analytics/overview')).toContain('?days=7');

    await page.getByRole('button', { name: 'Date range: Last 7 Days' }).click();
    await page.getByRole('menuitemradio', { name: 'Yesterday' }).click();
    await expect.poll(() => queriesOf(standin, '/api/analytics/overview')).toContain('?days=2');
    await expect.poll(() => queriesOf(standin, '/api/analytics/daily')).toContain('?days=2');

    await page.getByRole('button', { name: 'Date range: Yesterday' }).click();
    await page.getByRole('menuitemradio', { name: 'All Time' }).click();
    await expect.poll(() => queriesOf(standin, '/api/analytics/overview')).toContain('');
    await expect.poll(() => queriesOf(standin, '/api/analytics/daily')).toContain('');
    await expect.poll(() => queriesOf(standin, '/api/analytics/success-rate-daily')).toContain('?days=365');

    await page.getByRole('button', { name: 'Platform: All Platforms' }).click();
    await page.getByRole('menuitemradio', { name: 'LinkedIn' }).click();
    await expect(page.getByRole('button', { name: 'Platform: LinkedIn' })).toBeVisible();
    await expect.poll(() => queriesOf(standin, '/api/analytics/platform/linkedin')).toContain('');
    await expect.poll(() => queriesOf(standin, '/api/analytics/daily')).toContain('?platform=linkedin');
    await expect.poll(() => queriesOf(standin, '/api/analytics/reasons')).toContain('?days=365&platform=linkedin');
  });

  test('charts are added, reordered by keyboard and mouse, removed and shown full screen, and the list survives a reload', async ({ openApp }) => {
    const page = await openApp({
      path: '/analytics',
      waitForShell: true,
      storage: { ...ACCEPTED_AGREEMENT, corvane_analytics_charts: '["trend","reasons","heatmap"]' },
    });
    await expect.poll(() => chartOrder(page)).toEqual(['trend', 'reasons', 'heatmap']);

    await page.getByRole('button', { name: 'Add Chart' }).click();
    await page.getByRole('menuitem', { name: 'Time of Day' }).click();
    await expectToast(page, '"Time of Day" chart added');
    await expect.poll(() => chartOrder(page)).toEqual(['trend', 'reasons', 'heatmap', 'hourly']);

    // Keyboard: pick the first chart up by its grip, move it one place on, put it down.
    const grip = page.getByRole('button', { name: 'Drag to reorder Application Trend' });
    await grip.focus();
    await page.keyboard.press('Space');
    await expect(page.locator('[data-chart="trend"]')).toHaveClass(/chart-card--dragging/);
    // The sensor listens for arrows from its next turn on: press until the move is announced.
    await expect(async () => {
      await page.keyboard.press('ArrowRight');
      await expect(page.getByText('Draggable item trend was moved over droppable area reasons.')).toBeAttached({ timeout: 1000 });
    }).toPass();
    await page.keyboard.press('Space');
    await expect.poll(() => chartOrder(page)).toEqual(['reasons', 'trend', 'heatmap', 'hourly']);

    // Mouse: drag the heatmap by its grip onto the chart beside it.
    const heatmap = page.getByRole('region', { name: 'Activity Heatmap' });
    await heatmap.scrollIntoViewIfNeeded();
    await heatmap.hover();
    const from = await page.getByRole('button', { name: 'Drag to reorder Activity Heatmap' }).boundingBox();
    const to = await page.getByRole('region', { name: 'Time of Day' }).boundingBox();
    await page.mouse.move(from!.x + from!.width / 2, from!.y + from!.height / 2);
    await page.mouse.down();
    await page.mouse.move(from!.x + 20, from!.y + 10, { steps: 4 });
    await page.mouse.move(to!.x + to!.width / 2, to!.y + to!.height / 2, { steps: 12 });
    await page.mouse.up();
    await expect.poll(() => chartOrder(page)).toEqual(['reasons', 'trend', 'hourly', 'heatmap']);

    await page.getByRole('region', { name: 'Activity Heatmap' }).hover();
    await page.getByRole('button', { name: 'Remove chart Activity Heatmap' }).click();
    await expectToast(page, '"Activity Heatmap" chart removed');
    await expect.poll(() => storedCharts(page)).toEqual(['reasons', 'trend', 'hourly']);

    const trend = page.getByRole('region', { name: 'Application Trend' });
    await trend.hover();
    await page.getByRole('button', { name: 'Fullscreen Application Trend' }).click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement?.getAttribute('data-chart'))).toBe('trend');
    await page.getByRole('button', { name: 'Exit fullscreen' }).click();
    await expect.poll(() => page.evaluate(() => document.fullscreenElement)).toBeNull();

    await page.reload();
    await expect.poll(() => chartOrder(page)).toEqual(['reasons', 'trend', 'hourly']);
  });

  test('no activity shows the empty state; jobs found but none applied shows the callout', async ({ openApp, standin }) => {
    await standin.seed({ applications: 0 });
    const page = await openApp({ path: '/analytics', waitForShell: true });
    await expect(page.getByText('No data yet.')).toBeVisible();
    await expect(page.getByText('Application Velocity')).toHaveCount(0);

    const queued = (id: number) => ({
      id, job_title: 'Engineer', company: 'Acme', location: 'Remote', platform: 'dice', url: '',
      application_status: 'in_progress', applied_date: null, date_added: new Date().toISOString(), error_message: null, outcome: null,
    });
    await standin.setState({ applications: [queued(1), queued(2), queued(3)] });
    await page.reload();
    await expect(page.getByText('Finding jobs is working — 3 jobs queued.')).toBeVisible();
    await expect(page.getByText('Application Velocity')).toBeVisible();
  });

  test('a chart out of view is built only once it is scrolled near', async ({ openApp }) => {
    const page = await openApp({
      path: '/analytics',
      waitForShell: true,
      storage: { ...ACCEPTED_AGREEMENT, corvane_analytics_charts: JSON.stringify(ALL_CHARTS) },
    });
    const first = page.locator('[data-chart="trend"] .echart');
    const last = page.locator('[data-chart="heatmap"] .echart');
    await expect(first).toHaveAttribute('data-chart-drawn', 'light', { timeout: 60_000 });
    // The last chart's read is in and its box laid out, a screen and more below the view.
    await expect(last).toBeAttached();
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await expect(last.locator('canvas')).toHaveCount(0);
    await expect(last).not.toHaveAttribute('data-chart-drawn');

    await last.scrollIntoViewIfNeeded();
    await expect(last).toHaveAttribute('data-chart-drawn', 'light');
    await expect(last.locator('canvas')).not.toHaveCount(0);
  });

  test('every chart, drawn with data in both themes', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({
      path: '/analytics',
      waitForShell: true,
      storage: { ...ACCEPTED_AGREEMENT, corvane_analytics_charts: JSON.stringify(ALL_CHARTS) },
    });
    await page.getByRole('button', { name: 'Date range: Last 7 Days' }).click();
    await page.getByRole('menuitemradio', { name: 'Last 30 Days' }).click();
    await expect(page.locator('[data-chart]')).toHaveCount(ALL_CHARTS.length);
    await chartsDrawn(page);
    await expect(page.locator('.chart-empty')).toHaveCount(0);
    await checkA11y();
    await screenshots('analytics');
    for (const id of ALL_CHARTS) {
      const card = page.locator(`[data-chart="${id}"]`);
      await card.scrollIntoViewIfNeeded();
      await screenshots(`chart-${id.replace(/_/g, '-')}`, { element: card, ready: (theme) => chartsDrawn(card, theme) });
    }
  });
});

test.describe('jobs', () => {
  test('filters narrow the list and the footer counts them', async ({ openApp }) => {
    const page = await openApp({ path: '/jobs', waitForShell: true });
    await expect(page).toHaveURL(/\/analytics\?tab=jobs$/);
    const footer = page.getByText(/^\d+ of \d+ applications$/);
    await expect(footer).toBeVisible();
    const total = Number((await footer.textContent())!.split(' of ')[1].split(' ')[0]);

    await page.getByRole('group', { name: 'Status' }).getByRole('button', { name: 'Failed' }).click();
    await expect(page.getByRole('list', { name: 'Applications' }).getByText('Applied', { exact: true })).toHaveCount(0);
    await expect(footer).not.toHaveText(`${total} of ${total} applications`);

    await page.getByRole('group', { name: 'Status' }).getByRole('button', { name: 'All' }).click();
    await page.getByRole('searchbox', { name: 'Search company, title, location' }).fill('no company is called this');
    await expect(page.getByText('Nothing matches.')).toBeVisible();
    await page.getByRole('searchbox', { name: 'Search company, title, location' }).fill('');
    await expect(footer).toHaveText(`${total} of ${total} applications`);
    // Only the rows in view (and a few either side) are in the page.
    const rows = page.locator('.job-row');
    await expect(rows.first()).toBeVisible();
    expect(await rows.count()).toBeLessThan(60);
  });

  test('the drawer sets and clears an outcome, retries a failed application and keeps focus inside', async ({ openApp, standin }) => {
    const page = await openApp({ path: '/analytics?tab=jobs', waitForShell: true });
    const list = page.getByRole('list', { name: 'Applications' });
    const chips = page.getByRole('group', { name: 'Status' });

    await chips.getByRole('button', { name: 'Applied' }).click();
    const row = list.locator('.job-row').first();
    await row.click();
    const drawer = page.getByRole('dialog');
    await expect(drawer).toBeVisible();
    await drawer.getByRole('button', { name: 'Offer' }).click();
    await expectToast(page, 'Marked Offer');
    await expect(drawer.getByRole('button', { name: 'Offer' })).toHaveAttribute('aria-pressed', 'true');
    await drawer.getByRole('button', { name: 'Offer' }).click();
    await expectToast(page, 'Outcome cleared');
    const puts = (await standin.requests()).filter((r) => r.method === 'PUT').map((r) => r.body);
    expect(puts).toEqual([{ outcome: 'offer' }, { outcome: null }]);

    // Tab goes round inside the drawer; Escape closes it and gives focus back to the row.
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      expect(await drawer.evaluate((d) => d.contains(document.activeElement))).toBe(true);
    }
    await page.keyboard.press('Escape');
    await expect(drawer).toHaveCount(0);
    await expect(row).toBeFocused();

    await chips.getByRole('button', { name: 'Failed' }).click();
    await list.locator('.job-row').first().click();
    await expect(drawer.getByText('Reason it failed')).toBeVisible();
    await drawer.getByRole('button', { name: 'Retry application' }).click();
    await expectToast(page, 'Re-queued for retry');
    await expect(drawer).toHaveCount(0);
    expect((await standin.requests()).find((r) => r.path === '/api/jobs/requeue')?.body).toEqual({ job_ids: [expect.any(Number)] });
  });

  test('the three maintenance actions ask first and say what they did', async ({ openApp, standin }) => {
    await standin.seed({ applications: 3000 });
    const page = await openApp({ path: '/analytics?tab=jobs', waitForShell: true });
    const confirm = page.getByRole('alertdialog');

    // The failed list comes back full: more may wait beyond it.
    await page.getByRole('button', { name: 'Retry failed (100+)' }).click();
    await expect(confirm.getByText('Retry 100+ failed jobs?')).toBeVisible();
    await confirm.getByRole('button', { name: 'Requeue' }).click();
    await expectToast(page, 'Requeued 100 jobs');

    const clean = page.getByRole('button', { name: /^Clean stale \(\d+\)$/ });
    const stale = Number((await clean.textContent())!.match(/\d+/)![0]);
    await clean.click();
    await expect(confirm.getByText(`Drop ${stale} stale pending jobs?`)).toBeVisible();
    await confirm.getByRole('button', { name: 'Clean up' }).click();
    await expectToast(page, `Removed ${stale} stale jobs`);
    await expect(page.getByRole('button', { name: 'Clean stale', exact: true })).toBeVisible();

    await page.getByRole('button', { name: 'Clear expired' }).click();
    await expect(confirm.getByText('Clear expired jobs?')).toBeVisible();
    await confirm.getByRole('button', { name: 'Clear', exact: true }).click();
    await expectToast(page, /^Cleared \d+ expired jobs?$/);
    expect((await standin.requests()).filter((r) => r.method !== 'GET' && r.method !== 'WS').map((r) => `${r.method} ${r.path}${r.query}`)).toEqual([
      'POST /api/jobs/requeue',
      'POST /api/jobs/cleanup?days_old=7',
      'DELETE /api/jobs/expired',
    ]);
  });

  test('the jobs tab and its drawer pass the accessibility check', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/analytics?tab=jobs', waitForShell: true });
    await expect(page.locator('.job-row').first()).toBeVisible();
    await checkA11y();
    await screenshots('jobs');
    await page.locator('.job-row').first().click();
    await expect(page.getByRole('dialog')).toBeVisible();
    // The list, checked above, lies under the modal drawer's backdrop: axe reads its colours as if it did not.
    await checkA11y({ include: '[role="dialog"]' });
    await screenshots('jobs-drawer');
  });
});

test.describe('risk check', () => {
  test.use({ acceptDownloads: true });

  test('shows the level and signals and downloads the CSV under its stamped name', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/risk', waitForShell: true });
    await expect(page).toHaveURL(/\/analytics\?tab=risk$/);
    await expect(page.getByText('Applications per day (last 7 days)')).toBeVisible();
    await expect(page.getByRole('img', { name: /of 7 points$/ })).toBeVisible();
    await checkA11y();
    await screenshots('risk');

    const download = page.waitForEvent('download');
    await page.getByRole('button', { name: 'Export 90-day CSV' }).click();
    const file = await download;
    expect(file.suggestedFilename()).toMatch(/^corvane-activity-90d-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}\.csv$/);
    const body = await (await file.createReadStream()).toArray();
    const text = Buffer.concat(body).toString('utf8');
    expect(text.split('\r\n')[0]).toBe('id,date,platform,company,job_title,location,status,outcome,reason');
    expect(text.split('\r\n').length).toBeGreaterThan(10);
    await expectToast(page, 'Activity log downloaded.');
  });

  test('the analytics tab passes the accessibility check', async ({ openApp, checkA11y }) => {
    const page = await openApp({ path: '/analytics', waitForShell: true });
    await chartsDrawn(page);
    await checkA11y();
  });
});
