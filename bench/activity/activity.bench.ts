// Jobs tab with 100,000 applications and the pipeline with 20,000 applied ones.
// Prints the figures and fails when a goal is missed:
//   - first rows drawn within 2x the time the response takes to parse;
//   - typing in the search box redraws within 100 ms per keystroke;
//   - at most a few hundred row elements in the page;
//   - the pipeline, opened from the sidebar, reads the list and draws its board, and takes a
//     drag and drop, without a task over 100 ms;
//   - the jobs and risk tabs load none of the charts' script (reported per tab, in kB as served).
import type { Page } from '@playwright/test';
import { expect, test } from '../../e2e/fixtures.ts';

declare global {
  interface Window {
    __longTasks: { start: number; duration: number }[];
    __events: { name: string; start: number; duration: number }[];
    __firstRowAt?: number;
  }
}

/** Records long tasks and input events from the first script on. */
async function observe(page: Page): Promise<void> {
  await page.addInitScript(() => {
    window.__longTasks = [];
    window.__events = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask', buffered: true });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__events.push({ name: e.name, start: e.startTime, duration: e.duration });
    }).observe({ type: 'event', durationThreshold: 16, buffered: true } as PerformanceObserverInit);
    // The first record row on screen, at the frame that shows it.
    new MutationObserver((_records, observer) => {
      if (!document.querySelector('.job-row')) return;
      observer.disconnect();
      requestAnimationFrame(() => (window.__firstRowAt = performance.now()));
    }).observe(document, { childList: true, subtree: true });
  });
}

/** Kilobytes of script the page fetched (as decoded, which is what the build reports as raw). */
const scriptKB = (page: Page) =>
  page.evaluate(() =>
    Math.round(
      (performance.getEntriesByType('resource') as PerformanceResourceTiming[])
        .filter((e) => new URL(e.name).pathname.endsWith('.js'))
        .reduce((sum, e) => sum + e.decodedBodySize, 0) / 1000,
    ),
  );

const longest = (tasks: { duration: number }[]) => Math.round(Math.max(0, ...tasks.map((t) => t.duration)));
const report = (name: string, figures: Record<string, unknown>) => console.log(`[bench] ${name} ${JSON.stringify(figures)}`);

test('jobs tab with 100,000 applications', async ({ openApp, standin, page }) => {
  await standin.seed({ applications: 100_000 });
  await observe(page);
  await openApp({ path: '/analytics?tab=jobs' });
  await expect(page.locator('.job-row').first()).toBeVisible();
  await expect.poll(() => page.evaluate(() => window.__firstRowAt ?? null)).not.toBeNull();

  const load = await page.evaluate(async () => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.includes('/api/jobs/applications')) as PerformanceResourceTiming;
    // The same answer again, to time its parsing alone: as the page parses it (Response.json) and as bare JSON.parse.
    const key = (await window.__CORVANE_IPC__!.invoke('get_api_key')) as string;
    const text = await (await fetch(entry.name, { headers: { 'X-API-Key': key } })).text();
    const median = async (run: () => unknown) => {
      const times: number[] = [];
      for (let i = 0; i < 3; i++) {
        const t0 = performance.now();
        await run();
        times.push(performance.now() - t0);
      }
      return times.sort((a, b) => a - b)[1];
    };
    return {
      responseEnd: entry.responseEnd,
      firstRowAt: window.__firstRowAt!,
      parseMs: await median(() => new Response(text).json()),
      jsonParseMs: await median(() => JSON.parse(text)),
      bytes: text.length,
    };
  });
  const drawMs = load.firstRowAt - load.responseEnd;
  report('jobs first rows', {
    parseMs: Math.round(load.parseMs),
    bareJsonParseMs: Math.round(load.jsonParseMs),
    responseToFirstRowMs: Math.round(drawMs),
    ratio: +(drawMs / load.parseMs).toFixed(2),
    megabytes: +(load.bytes / 1e6).toFixed(1),
  });

  // Typing: each keystroke's input event until the next paint, and the longest task meanwhile.
  const search = page.getByRole('searchbox', { name: 'Search company, title, location' });
  await search.focus();
  // Each key owns what starts between its press and the next one's, so work a busy page
  // runs late is still charged to the key that caused it.
  const keys = 'engineer'.split('');
  const starts: number[] = [];
  for (const key of keys) {
    starts.push(await page.evaluate(() => performance.now()));
    await page.keyboard.press(key);
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
  }
  // Settled: the page's thread found idle time, drew two frames and was idle again.
  await page.evaluate(async () => {
    const idle = () => new Promise((r) => requestIdleCallback(r));
    await idle();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    await idle();
  });
  const keystrokes = await page.evaluate((from) => {
    const ends = [...from.slice(1), Infinity];
    return from.map((start, i) => {
      const within = (e: { start: number }) => e.start >= start && e.start < ends[i];
      return {
        eventMs: Math.round(Math.max(0, ...window.__events.filter(within).map((e) => e.duration))),
        longestTaskMs: Math.round(Math.max(0, ...window.__longTasks.filter(within).map((e) => e.duration))),
      };
    });
  }, starts);
  const worstKey = Math.max(...keystrokes.map((k) => Math.max(k.eventMs, k.longestTaskMs)));
  report('jobs typing', { worstKeystrokeMs: worstKey, keystrokes: keystrokes.map((k, i) => `${keys[i]}:${Math.max(k.eventMs, k.longestTaskMs)}`).join(' ') });

  // Row elements while scrolled deep into the list.
  await search.fill('');
  await expect(page.getByText('100000 of 100000 applications')).toBeVisible();
  const scroller = page.getByTestId('jobs-scroll');
  const rows: number[] = [];
  for (const at of [0.25, 0.5, 0.99]) {
    await scroller.evaluate((el, f) => (el.scrollTop = el.scrollHeight * f), at);
    await page.waitForFunction(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
    rows.push(await page.locator('.job-row').count());
  }
  report('jobs row elements', { rows });

  expect(drawMs, 'first rows within 2x the parse time').toBeLessThanOrEqual(2 * load.parseMs);
  expect(worstKey, 'each keystroke redraws within 100 ms').toBeLessThanOrEqual(100);
  expect(Math.max(...rows), 'at most a few hundred rows in the page').toBeLessThanOrEqual(300);
});

test('pipeline with 20,000 applied applications', async ({ openApp, standin, page }) => {
  // About three in four generated applications are applied.
  await standin.seed({ applications: 27_000 });
  await observe(page);
  // As a user gets there: the application is up, then the sidebar opens the board.
  await openApp({ path: '/scheduling', waitForShell: true });
  await expect(page.getByRole('heading', { name: 'Scheduling', level: 1 })).toBeVisible();
  const opened = await page.evaluate(() => performance.now());
  await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Pipeline' }).click();
  const applied = page.locator('[data-stage="applied"]');
  // Waited for in the page: an expect that polls builds an accessibility snapshot of the
  // whole board on the page's thread at each miss, which would be charged to the board.
  // The board counts as drawn once every column shows its first page of cards and a frame
  // has been drawn after them.
  await page.waitForFunction(() => {
    const columns = [...document.querySelectorAll('[data-stage]')];
    const full = (c: Element) =>
      c.querySelectorAll('[data-card]').length === Math.min(50, Number(c.querySelector('.pipeline-column__count')?.textContent));
    return columns.length > 0 && columns.every(full) && /^\d{5}$/.test(document.querySelector('.funnel-tile__count')?.textContent ?? '');
  });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const drawn = await page.evaluate(() => performance.now());
  const board = await page.evaluate(([from, until]) => window.__longTasks.filter((t) => t.start >= from && t.start < until), [opened, drawn]);

  const card = applied.locator('[data-card]').first();
  const from = (await card.boundingBox())!;
  const to = (await page.locator('[data-stage="responded"]').boundingBox())!;
  const dragStart = await page.evaluate(() => performance.now());
  await page.mouse.move(from.x + 20, from.y + 12);
  await page.mouse.down();
  await page.mouse.move(from.x + 40, from.y + 20, { steps: 4 });
  await page.mouse.move(to.x + to.width / 2, to.y + 80, { steps: 12 });
  await page.mouse.up();
  // Waited for in the page, as the board above.
  await page.waitForFunction(() => document.querySelector('[aria-label="Notifications"]')?.textContent?.includes('Moved to Responded'));
  const drop = await page.evaluate((since) => window.__longTasks.filter((t) => t.start >= since), dragStart);

  report('pipeline', {
    applied: await page.locator('.funnel-tile__count').first().textContent(),
    boardLongestTaskMs: longest(board),
    boardLongTasks: board.map((t) => Math.round(t.duration)),
    dragDropLongestTaskMs: longest(drop),
    cardElements: await page.locator('[data-card]').count(),
  });
  expect(longest(board), 'drawing the board without a task over 100 ms').toBeLessThanOrEqual(100);
  expect(longest(drop), 'a drag and drop without a task over 100 ms').toBeLessThanOrEqual(100);
});

// The main chunk (at most 350 KB) and the page's own script fit; the charts' library alone is over 500 KB.
const TAB_SCRIPT_BUDGET_KB = 600;

test('script each activity tab loads', async ({ openApp, page }) => {
  const tabs = [
    { path: '/analytics', drawn: page.getByRole('heading', { name: 'Analytics' }) },
    { path: '/analytics?tab=jobs', drawn: page.getByRole('searchbox', { name: 'Search company, title, location' }) },
    { path: '/analytics?tab=risk', drawn: page.getByRole('heading', { name: 'Application risk check' }) },
  ];
  const kB: Record<string, number> = {};
  for (const tab of tabs) {
    await openApp({ path: tab.path, waitForShell: true });
    await expect(tab.drawn).toBeVisible();
    await page.waitForLoadState('networkidle');
    kB[tab.path] = await scriptKB(page);
  }
  report('script per tab (kB)', kB);
  expect(kB['/analytics?tab=jobs'], 'the jobs tab loads no charts').toBeLessThanOrEqual(TAB_SCRIPT_BUDGET_KB);
  expect(kB['/analytics?tab=risk'], 'the risk tab loads no charts').toBeLessThanOrEqual(TAB_SCRIPT_BUDGET_KB);
});
