// A board's live log fed 2,000 recent lines and then 500 lines a second over its
// socket for 30 s. After the first lines show, no main-thread task may take over
// 50 ms; the page's element count stays bounded however many lines arrive (the
// buffer keeps 5,000; only what fits is drawn); and once the buffer is full
// (from 10 s on) the script heap, measured after a collection, stays flat.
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
