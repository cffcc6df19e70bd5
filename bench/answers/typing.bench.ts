// Keystroke to next frame while typing a filter: the saved answers library with 500
// entries (filtered in the page) and the answer cache with 5,000 entries (searched by
// the backend once the typing settles, then redrawn). Goal: 50 ms per keystroke.
import { availableParallelism, loadavg } from 'node:os';
import type { Browser, Page } from '@playwright/test';
import { expect, test } from '../../e2e/fixtures.ts';

const GOAL_MS = 50;
const TYPING_DELAY_MS = 80;
const SEARCH = '/api/ai-cache?search=';

declare global {
  interface Window {
    __keyFrames?: number[];
    __redraws?: { head: number; body: number; frame: number }[];
    __listFrames?: number[];
  }
}

/**
 * From each keydown to the frame after it (the callback after the next animation
 * frame runs once style, layout and paint of that frame are done).
 */
async function measureKeystrokes(page: Page): Promise<void> {
  await page.evaluate(() => {
    window.__keyFrames = [];
    const afterFrame = (start: number, into: number[]) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => into.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    document.addEventListener('keydown', (e) => afterFrame(e.timeStamp, window.__keyFrames!), { capture: true });
  });
}

/** From the latest keydown to the frame after the list's next change (keystrokes that change nothing shown are skipped). */
async function measureListRedraws(page: Page, selector: string): Promise<void> {
  await page.evaluate((sel) => {
    window.__listFrames = [];
    let pending: number | null = null;
    document.addEventListener('keydown', (e) => (pending = e.timeStamp), { capture: true });
    new MutationObserver(() => {
      if (pending === null) return;
      const start = pending;
      pending = null;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__listFrames!.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    }).observe(document.querySelector(sel)!, { childList: true, subtree: true, characterData: true });
  }, selector);
}

/**
 * For each search answer: when its head came, when its whole body was in the page (the
 * page reads it as JSON: the reading is timed, the parsing is left to the page) and the
 * frame that shows the list it gave.
 */
async function measureRedraws(page: Page, listSelector: string): Promise<void> {
  await page.evaluate(({ selector, search }) => {
    window.__redraws = [];
    const list = () => document.querySelector(selector);
    let arrived: { head: number; body: number | null } | null = null;
    const fetchOnce = window.fetch.bind(window);
    window.fetch = async (...args: Parameters<typeof fetch>) => {
      const response = await fetchOnce(...args);
      if (String(args[0] instanceof Request ? args[0].url : args[0]).includes(search)) {
        const call = { head: performance.now(), body: null as number | null };
        arrived = call;
        response.json = async () => {
          const text = await response.text();
          call.body = performance.now();
          return JSON.parse(text);
        };
      }
      return response;
    };
    new MutationObserver(() => {
      if (arrived === null) return;
      const call = arrived;
      arrived = null;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => window.__redraws!.push({ head: call.head, body: call.body ?? 0, frame: performance.now() });
        channel.port2.postMessage(null);
      });
    }).observe(list()!.parentElement!, { childList: true, subtree: true, characterData: true });
  }, { selector: listSelector, search: SEARCH });
}

/**
 * Each redraw's time from the answer's head, from the network's last byte (the
 * browser's own record of the call) and from the body being in the page.
 */
async function redrawTimes(page: Page): Promise<{ fromHead: number[]; fromLastByte: number[]; fromBody: number[] }> {
  const rows = await page.evaluate((search) => {
    const ends = performance
      .getEntriesByType('resource')
      .filter((e) => e.name.includes(search))
      .map((e) => (e as PerformanceResourceTiming).responseEnd);
    return window.__redraws!.map(({ head, body, frame }) => ({ head, body, frame, end: Math.max(head, ...ends.filter((t) => t <= frame)) }));
  }, SEARCH);
  return {
    fromHead: rows.map((r) => r.frame - r.head),
    fromLastByte: rows.map((r) => r.frame - r.end),
    fromBody: rows.map((r) => r.frame - Math.max(r.end, r.body)),
  };
}

/** Runs `work` under a trace; gives the longest task of the page's main thread, in wall and in CPU time. */
async function longestTask(page: Page, browser: Browser, work: () => Promise<void>): Promise<{ wall: number; cpu: number }> {
  await browser.startTracing(page, { categories: ['toplevel', 'disabled-by-default-devtools.timeline'] });
  await work();
  const trace = JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] };
  const main = trace.traceEvents.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const tasks = trace.traceEvents.filter((e) => e.ph === 'X' && e.name === 'RunTask' && e.pid === main?.pid && e.tid === main?.tid);
  return {
    wall: Math.max(0, ...tasks.map((e) => (e.dur ?? 0) / 1000)),
    cpu: Math.max(0, ...tasks.map((e) => (e.tdur ?? 0) / 1000)),
  };
}

interface TraceEvent {
  name: string;
  ph: string;
  pid: number;
  tid: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string };
}

function summary(name: string, values: number[]): string {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? NaN;
  const ms = (v: number) => `${v.toFixed(1)} ms`;
  return `${name.padEnd(34)} n=${String(values.length).padStart(3)}  median ${ms(at(0.5))}  p95 ${ms(at(0.95))}  max ${ms(sorted.at(-1) ?? NaN)}`;
}

async function typeAndClear(page: Page, field: ReturnType<Page['getByRole']>, text: string): Promise<void> {
  await field.pressSequentially(text, { delay: TYPING_DELAY_MS });
  for (let i = 0; i < text.length; i++) await field.press('Backspace', { delay: TYPING_DELAY_MS });
}

test('typing in the filters of 500 saved answers and 5,000 cached answers', async ({ openApp, standin, page, browser }) => {
  await standin.seed({ 'qa-library': 500, 'ai-cache': 5000 });
  const lines: string[] = [];
  const task = (name: string, t: { wall: number; cpu: number }) =>
    `${name.padEnd(34)} wall ${t.wall.toFixed(1)} ms, CPU ${t.cpu.toFixed(1)} ms`;

  await openApp({ path: '/qa/library', waitForShell: true });
  const shown = page.getByText(/^\d+ of 500 answers$/);
  await expect(shown).toBeVisible();
  const allShown = await shown.textContent();
  await measureKeystrokes(page);
  await measureListRedraws(page, 'section.library-page');
  const library = page.getByRole('searchbox', { name: 'Search answers' });
  const typeInLibrary = async () => {
    // Question numbers narrow the list at each digit and widen it again at each Backspace.
    for (const text of ['137', '42', '305', '9', 'mentor the']) await typeAndClear(page, library, text);
    await expect(shown).toHaveText(allShown!);
  };
  // A trace costs the page's thread time in every task: the keystrokes are timed without
  // one, and the same typing runs again on a fresh page under a trace for its longest task.
  await typeInLibrary();
  const libraryKeys = await page.evaluate(() => window.__keyFrames!);
  const libraryLists = await page.evaluate(() => window.__listFrames!);
  await page.reload();
  await expect(shown).toHaveText(allShown!);
  const libraryTask = await longestTask(page, browser, typeInLibrary);
  lines.push(summary('library: keystroke to next frame', libraryKeys));
  lines.push(summary('library: keystroke to list redrawn', libraryLists));
  lines.push(task('library: longest main-thread task', libraryTask));

  await page.goto('/assistant');
  await expect(page.getByText('Cached', { exact: true })).toBeVisible();
  await expect(page.getByRole('button', { name: /^Question 1:/ })).toBeVisible();
  await measureKeystrokes(page);
  await measureRedraws(page, 'ul[aria-label="Cached answers"]');
  const cache = page.getByRole('searchbox', { name: 'Search cached answers' });
  // A pause after each piece lets the search go out and its answer redraw the narrower list.
  const searchCache = async (pieces: string[]) => {
    await cache.selectText();
    for (const piece of pieces) {
      const before = await page.evaluate(() => window.__redraws!.length);
      await cache.pressSequentially(piece, { delay: TYPING_DELAY_MS });
      await expect.poll(() => page.evaluate(() => window.__redraws!.length)).toBe(before + 1);
    }
  };
  const pieces = ['question 4', '2', '7'];
  await searchCache(pieces);
  const cacheKeys = await page.evaluate(() => window.__keyFrames!);
  const { fromHead, fromLastByte, fromBody: redraws } = await redrawTimes(page);
  await page.reload();
  await expect(page.getByRole('button', { name: /^Question 1:/ })).toBeVisible();
  await measureRedraws(page, 'ul[aria-label="Cached answers"]');
  const cacheTask = await longestTask(page, browser, () => searchCache(pieces));
  lines.push(summary('cache: keystroke to next frame', cacheKeys));
  // A search can answer with hundreds of kilobytes: their transfer is shown, the redraw
  // is judged from the last byte in the page. Chromium hands a body of 650 kB to the page
  // 10-55 ms after its network's last byte on these machines, with no test tool attached too.
  lines.push(summary('cache: answer head to redraw', fromHead));
  lines.push(summary('cache: network last byte to redraw', fromLastByte));
  lines.push(summary('cache: body in page to redraw', redraws));
  lines.push(task('cache: longest main-thread task', cacheTask));

  const worst = Math.max(...libraryKeys, ...libraryLists, ...cacheKeys, ...redraws);
  const busiest = Math.max(libraryTask.cpu, cacheTask.cpu);
  lines.push(`goal ${GOAL_MS} ms per keystroke: slowest redraw ${worst.toFixed(1)} ms (${worst <= GOAL_MS ? 'met' : 'MISSED'}); longest task's own CPU time ${busiest.toFixed(1)} ms`);
  lines.push(`machine load while measuring (1 min average): ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores`);
  console.log(`\n${lines.join('\n')}\n`);
  expect(worst, `slowest redraw against the goal of ${GOAL_MS} ms per keystroke`).toBeLessThanOrEqual(GOAL_MS);
});
