// The dashboard reads every application at once. With 100,000 of them and a
// status update every 100 ms for 10 s, no main-thread task after the first
// render may take over 50 ms, and the first render (from the jobs list's
// answer to its rows on screen) may take at most twice as long as the page
// takes to read that answer. Three fresh loads; their medians are reported.
import type { Page } from '@playwright/test';
import { expect, test, type Standin } from '../../e2e/fixtures.ts';

const APPLICATIONS = 100_000;
const LOADS = 3;
const UPDATES = 100;
const EVERY_MS = 100;
const LONG_TASK_MS = 50;

declare global {
  interface Window {
    __bench: { longTasks: { start: number; duration: number }[]; rowsAt: number | null };
  }
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const round = (n: number) => Math.round(n * 10) / 10;

/** Notes every long task and the moment the latest-activity rows first show. */
function observe(page: Page) {
  return page.addInitScript(() => {
    window.__bench = { longTasks: [], rowsAt: null };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.__bench.longTasks.push({ start: e.startTime, duration: e.duration });
    }).observe({ type: 'longtask', buffered: true });
    new MutationObserver((_records, observer) => {
      if (document.querySelector('.latest-row')) {
        window.__bench.rowsAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
}

/** From the answer's last byte to the rows on screen. */
async function firstRender(page: Page): Promise<{ rowsAt: number; firstRenderMs: number }> {
  await expect(page.locator('.latest-row')).toHaveCount(8);
  return page.evaluate(() => {
    const answer = performance.getEntriesByType('resource').find((e) => e.name.includes('/api/jobs/applications'));
    const rowsAt = window.__bench.rowsAt!;
    return { rowsAt, firstRenderMs: rowsAt - (answer?.responseEnd ?? NaN) };
  });
}

/** How long the page takes to read the same answer once its bytes are in: decoding and parsing, as the client does. */
function readTime(page: Page, standin: Standin): Promise<{ readMs: number; bytes: number }> {
  return page.evaluate(
    async ({ url, key }) => {
      const body = await (await fetch(url, { headers: { 'X-API-Key': key } })).arrayBuffer();
      const runs: number[] = [];
      for (let i = 0; i < 3; i++) {
        const t0 = performance.now();
        await new Response(body).json();
        runs.push(performance.now() - t0);
      }
      return { readMs: runs.sort((a, b) => a - b)[1], bytes: body.byteLength };
    },
    { url: `${standin.url}/api/jobs/applications?limit=${APPLICATIONS}`, key: standin.key },
  );
}

const run = (applied: number) => ({
  status: 'running',
  jobs_found: applied + 3,
  jobs_applied: applied,
  jobs_failed: 0,
  jobs_skipped: 0,
  start_time: new Date().toISOString(),
  error_message: null,
  daily_limit_reached: false,
});

test('dashboard with 100,000 applications under a stream of status updates', async ({ browser, openApp, standin }) => {
  await standin.seed({ applications: APPLICATIONS });
  await standin.setState({ boardConfig: { runTiming: { progressMs: 0 } } });

  const renders: number[] = [];
  const reads: number[] = [];
  let bytes = 0;
  let longest = 0;
  let longTasks = 0;
  for (let load = 1; load <= LOADS; load++) {
    // A context of its own per load: nothing of the last load is left to collect.
    const context = await browser.newContext();
    const page = await context.newPage();
    await observe(page);
    await openApp({ page, waitForShell: true });
    const { rowsAt, firstRenderMs } = await firstRender(page);
    renders.push(firstRenderMs);

    if (load === LOADS) {
      // Status updates every 100 ms for 10 s: three boards running, their counts climbing.
      for (let i = 1; i <= UPDATES; i++) {
        await standin.push({ type: 'status_update', jobs: { indeed: run(i), dice: run(i >> 1), linkedin: run(i >> 2) } });
        await sleep(EVERY_MS);
      }
      // Waited for in the page: an expect that polls builds an accessibility snapshot of the
      // whole page on the page's thread at each miss, which would count as the page's task.
      await page.waitForFunction(
        () =>
          document.querySelector('[data-testid="engine-state"]')?.textContent === 'Engine running · 3 of 7 platforms' &&
          /Running · 100 /.test(document.querySelector('[data-testid="board-card-indeed"] [data-testid="card-status"]')?.textContent ?? ''),
      );
    }
    const after = await page.evaluate((t) => window.__bench.longTasks.filter((x) => x.start >= t), rowsAt);
    longTasks += after.length;
    for (const t of after) console.log(`load ${load}: long task of ${round(t.duration)} ms, ${round(t.start - rowsAt)} ms after the first render`);
    longest = Math.max(longest, ...after.map((t) => t.duration));

    const read = await readTime(page, standin);
    reads.push(read.readMs);
    bytes = read.bytes;
    await context.close();
  }

  const figures = {
    applications: APPLICATIONS,
    answerMB: round(bytes / 1e6),
    readMs: round(median(reads)),
    firstRenderMs: round(median(renders)),
    firstRenderOverRead: round(median(renders) / median(reads)),
    longTasksAfterFirstRender: longTasks,
    longestTaskAfterFirstRenderMs: round(longest),
    statusUpdates: UPDATES,
  };
  console.log(`dashboard benchmark: ${JSON.stringify(figures)}`);
  test.info().annotations.push({ type: 'figures', description: JSON.stringify(figures) });

  expect(longest, 'longest main-thread task after the first render (ms)').toBeLessThanOrEqual(LONG_TASK_MS);
  expect(figures.firstRenderMs, 'first render against twice the read time (ms)').toBeLessThanOrEqual(2 * figures.readMs);
});
