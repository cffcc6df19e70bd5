// A board's live log fed 2,000 recent lines and then 500 lines a second over its
// socket for 30 s. After the first lines show, no main-thread task may take over
// 50 ms; the page's element count stays bounded however many lines arrive (the
// buffer keeps 5,000; only what fits is drawn); and once the buffer is full
// (from 10 s on) the script heap, measured after a collection, stays flat.
//
// Then auto-scroll under load: the board log page and the system page's Logs tab,
// fed 20 and then 200 lines a second for 10 s, three runs each. When each batch
// comes, the distance from the end of the list to the bottom of its view (as last
// drawn) is how far the view trails; a run's figure is its largest. Goal: at most
// one line.
import type { Page } from '@playwright/test';
import { expect, test } from '../../e2e/fixtures.ts';

const FETCHED = 2000;
const PER_SECOND = 500;
const SECONDS = 30;
const LONG_TASK_MS = 50;
const MAX_ELEMENTS = 1000;
/** Growth of the collected heap allowed from 10 s to the end. */
const HEAP_GROWTH = 1.1;

declare global {
  interface Window {
    __bench: { longTasks: { start: number; duration: number }[] };
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const round = (n: number) => Math.round(n * 10) / 10;

test('live log: 2,000 recent lines, then 500 lines a second for 30 s', async ({ page, openApp, standin }) => {
  await standin.seed({ logs: FETCHED });
  await page.addInitScript(() => {
    window.__bench = { longTasks: [] };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__bench.longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask', buffered: true });
  });
  const cdp = await page.context().newCDPSession(page);
  // The collections the measurement forces are the benchmark's own tasks, not the page's.
  const collecting: [number, number][] = [];
  const pageNow = () => page.evaluate(() => performance.now());
  const heapMB = async () => {
    const from = await pageNow();
    await cdp.send('HeapProfiler.collectGarbage');
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    collecting.push([from, await pageNow()]);
    return usedSize / 1e6;
  };

  await openApp({ path: '/platforms/linkedin/logs', waitForShell: true });
  await expect(page.getByTestId('log-count')).toHaveText(new RegExp(`^${FETCHED} of ${FETCHED} entries`));
  const shownAt = await page.evaluate(() => performance.now());

  await standin.setState({ logs: { rate: { linkedin: PER_SECOND } } });
  const elements: number[] = [];
  const heap: Record<number, number> = {};
  for (let s = 1; s <= SECONDS; s++) {
    await sleep(1000);
    elements.push(await page.evaluate(() => document.getElementsByTagName('*').length));
    if (s === 10 || s === 20 || s === SECONDS) heap[s] = await heapMB();
  }
  await standin.setState({ logs: { rate: { linkedin: 0 } } });
  await expect(page.getByTestId('log-count')).toHaveText(/^5000 of 5000 entries/);
  const drawn = await page.locator('.log-line').count();

  const tasks = (await page.evaluate((t) => window.__bench.longTasks.filter((x) => x.start >= t), shownAt)).filter(
    (x) => !collecting.some(([from, to]) => x.start >= from && x.start <= to),
  );
  for (const t of tasks) console.log(`long task of ${round(t.duration)} ms, ${round((t.start - shownAt) / 1000)} s in`);
  const longest = Math.max(0, ...tasks.map((t) => t.duration));
  const figures = {
    fetchedLines: FETCHED,
    linesPerSecond: PER_SECOND,
    seconds: SECONDS,
    longTasks: tasks.length,
    longestTaskMs: round(longest),
    maxElements: Math.max(...elements),
    linesDrawn: drawn,
    heapMBAt10s: round(heap[10]),
    heapMBAt20s: round(heap[20]),
    heapMBAt30s: round(heap[SECONDS]),
  };
  console.log(`live log benchmark: ${JSON.stringify(figures)}`);
  test.info().annotations.push({ type: 'figures', description: JSON.stringify(figures) });

  expect(longest, 'longest main-thread task (ms)').toBeLessThanOrEqual(LONG_TASK_MS);
  expect(figures.maxElements, 'elements on the page').toBeLessThanOrEqual(MAX_ELEMENTS);
  expect(heap[SECONDS], 'collected heap at the end against 10 s in (MB)').toBeLessThanOrEqual(heap[10] * HEAP_GROWTH);
});

const FOLLOW_SECONDS = 10;
const FOLLOW_RUNS = 3;
/** One line of the log. */
const FOLLOW_GOAL_PX = 20;

/**
 * For `ms`, how far the end of the list was below the bottom of its view when each
 * batch came: the distance in the last frame drawn before the batch's frame.
 */
const distancesFor = (page: Page, ms: number) =>
  page.getByTestId('log-view').evaluate(
    (view, ms) =>
      new Promise<number[]>((resolve) => {
        const seen: number[] = [];
        const behind = () => view.scrollHeight - view.scrollTop - view.clientHeight;
        let before = behind();
        let now = before;
        let frame = 0;
        const sample = () => {
          before = now;
          now = behind();
          frame = requestAnimationFrame(sample);
        };
        frame = requestAnimationFrame(sample);
        // A batch makes the list taller; observers run after the frame's animation callbacks.
        let first = true;
        const watch = new ResizeObserver(() => {
          if (!first) seen.push(before);
          first = false;
        });
        watch.observe(view.querySelector('.log-rows')!);
        setTimeout(() => {
          cancelAnimationFrame(frame);
          watch.disconnect();
          resolve(seen);
        }, ms);
      }),
    ms,
  );

const PAGES = [
  { name: 'board log', path: '/platforms/linkedin/logs', rate: (n: number) => ({ linkedin: n }) },
  { name: 'Logs tab', path: '/database?tab=logs', rate: (n: number) => ({ all: n }) },
];

test('auto-scroll keeps the last line in view at 20 and 200 lines a second', async ({ context, openApp, standin }) => {
  test.setTimeout(600_000);
  const results: Record<string, { min: number; median: number; max: number; batches: number }> = {};
  for (const where of PAGES) {
    for (const perSecond of [20, 200]) {
      const worst: number[] = [];
      let batches = 0;
      for (let run = 0; run < FOLLOW_RUNS; run++) {
        await standin.setState({ logs: { rate: where.rate(perSecond) } });
        const page = await openApp({ path: where.path, waitForShell: true, page: await context.newPage() });
        await expect(page.getByTestId('log-view')).toBeVisible();
        // The first lines settle (the recent ones fetched, the first batch drawn).
        await expect.poll(() => page.locator('.log-line').count()).toBeGreaterThan(5);
        const seen = await distancesFor(page, FOLLOW_SECONDS * 1000);
        await standin.setState({ logs: { rate: where.rate(0) } });
        batches += seen.length;
        worst.push(Math.max(0, ...seen));
        await page.close();
      }
      worst.sort((a, b) => a - b);
      results[`${where.name} at ${perSecond}/s`] = {
        min: Math.round(worst[0]),
        median: Math.round(worst[Math.floor(worst.length / 2)]),
        max: Math.round(worst[worst.length - 1]),
        batches,
      };
    }
  }
  console.log(`auto-scroll distance from the bottom as each batch came, px (largest per run; min/median/max of ${FOLLOW_RUNS} runs):`);
  for (const [k, v] of Object.entries(results)) console.log(`  ${k}: ${v.min} / ${v.median} / ${v.max} (${v.batches} batches)`);
  test.info().annotations.push({ type: 'figures', description: JSON.stringify(results) });
  for (const [k, v] of Object.entries(results)) {
    expect(v.batches, `batches seen, ${k}`).toBeGreaterThan(0);
    expect(v.max, `distance from the bottom as a batch came (px), ${k}`).toBeLessThanOrEqual(FOLLOW_GOAL_PX);
  }
});
