import type { Page, Request } from '@playwright/test';
import { expect, nextFrames, test, type Standin } from './fixtures.ts';

// Every read of every route, one at a time: held (a slow backend), then failed for
// good, then answered again. While a read waits or has failed the screen shows that
// (a loading or a failed state, `data-read-state`), never a fact the page does not
// show when every read answers: no zero, empty list or all-clear in its place.
// "Try again" brings the page back whole. The reads are the GET calls the route
// makes, taken from the stand-in's log, so a new read joins by itself.

/** The routes, as the sidebar, the tabs and the links open them. */
const ROUTES = [
  '/',
  '/platforms',
  '/platforms/linkedin/config',
  '/platforms/dice/auth',
  '/platforms/linkedin/logs',
  '/scheduling',
  '/quickstart',
  '/setup',
  '/analytics',
  '/analytics?tab=jobs',
  '/analytics?tab=risk',
  '/pipeline',
  '/background',
  '/background?tab=resume',
  '/background?tab=experience',
  '/background?tab=education',
  '/background?tab=skills',
  '/background?tab=certifications',
  '/background?tab=projects',
  '/background?tab=preferences',
  '/qa/library',
  '/assistant',
  '/assistant?tab=review',
  '/assistant?tab=helper',
  '/rules',
  '/cover-letter',
  '/email',
  '/settings/ai-voice',
  '/settings',
  '/database',
  '/database?tab=logs',
];

/**
 * Reads that are rightly silent when they fail or wait: what they feed only warns
 * when something is wrong, or is a preference of how things look; they say nothing
 * otherwise. Silent everywhere but on the routes named in `drawnOn`, whose page
 * draws the read itself. (They still may not show a fact they do not know.)
 */
const SILENT: Record<string, { why: string; drawnOn?: string[] }> = {
  '/api/settings': {
    why: "the frame's 12/24-hour clock and ticker preferences: times show in the default form until they are read",
    drawnOn: ['/settings'],
  },
  '/api/review/enabled': {
    why: "whether the frame waits for the answer check after a run; nothing is drawn from it",
    drawnOn: ['/settings'],
  },
  '/api/user-profile/completeness': {
    why: "whether the frame offers a new user the setup walkthrough",
    drawnOn: ['/', '/quickstart', '/setup'],
  },
  '/api/jobs/analytics': { why: 'whether the frame offers a new user the setup walkthrough', drawnOn: ['/', '/quickstart'] },
  '/api/jobs/status': {
    why: "the board commands of the command palette (closed), the run toasts, and the banner of a browser that closed mid-run; the walkthrough reads it on its sign-in step",
    drawnOn: ['/', '/platforms', '/scheduling', '/quickstart'],
  },
  '/api/system/run-alerts': { why: 'desktop notifications of new run alerts; nothing is drawn from it' },
  '/api/system/browser-capacity': { why: 'a banner that shows only while the machine is at its browser limit' },
  '/api/system/proxy-needed': { why: 'a banner that shows only while a board asks for a proxy' },
  '/api/system/browser-check': { why: 'a banner that shows only when no browser to run applications in is installed' },
  '/api/settings/proxy': {
    why: "the dashboard's proxy banner, which shows only while a board asks for a proxy",
    drawnOn: ['/settings', '/platforms/linkedin/config'],
  },
};

const isSilent = (read: string, route: string) => read in SILENT && !SILENT[read].drawnOn?.includes(route);

const STATUS = 409;
const failureText = (path: string) => `Sweep: ${path} could not be read`;

/** The page's requests still open: scripts, styles and backend calls alike. */
function watchRequests(page: Page) {
  const open = new Set<Request>();
  let started = 0;
  page.on('request', (r) => {
    open.add(r);
    started++;
  });
  const done = (r: Request) => open.delete(r);
  page.on('requestfinished', done);
  page.on('requestfailed', done);
  return {
    /** Resolves once nothing but the held backend calls is open and nothing started for a few frames. */
    async settled(held: string[]): Promise<void> {
      let quiet = 0;
      let seen = -1;
      while (quiet < 4) {
        await nextFrames(page);
        // Idle: the page's own queued work (a deferred render, a list's second pass) is done too.
        await page.evaluate(() => new Promise<void>((resolve) => requestIdleCallback(() => resolve())));
        const busy = [...open].some((r) => !held.includes(new URL(r.url()).pathname));
        quiet = busy || started !== seen ? 0 : quiet + 1;
        seen = started;
      }
    },
  };
}

/**
 * What the page states: each visible element's own text, accessible label,
 * progress value and live form value. Loading and failed states, toasts and the
 * busy parts are left out: they are allowed to differ.
 */
function facts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const out: string[] = [];
    const exempt = '[data-read-state], [aria-busy="true"], [data-testid="toast"], [data-testid="welcome-overlay"], [role="tooltip"]';
    for (const el of Array.from(document.body.querySelectorAll('*'))) {
      if (el.closest(exempt)) continue;
      if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
      let own = '';
      for (const n of Array.from(el.childNodes)) if (n.nodeType === Node.TEXT_NODE) own += n.textContent;
      own = own.replace(/\s+/g, ' ').trim();
      if (own) out.push(own);
      const label = el.getAttribute('aria-label');
      if (label) out.push(`[label] ${label}`);
      const now = el.getAttribute('aria-valuenow');
      if (now !== null) out.push(`[value] ${label ?? el.id} = ${now}`);
      if (
        (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) &&
        !el.disabled
      ) {
        const name = el.labels?.[0]?.textContent?.trim() ?? el.getAttribute('aria-label') ?? el.name;
        const value = el instanceof HTMLInputElement && (el.type === 'checkbox' || el.type === 'radio') ? String(el.checked) : el.value;
        out.push(`[field] ${name} = ${value}`);
      }
    }
    return out;
  });
}

/** What `shown` states beyond `whole`, counting repeats. */
function beyond(shown: string[], whole: string[]): string[] {
  const left = new Map<string, number>();
  for (const f of whole) left.set(f, (left.get(f) ?? 0) + 1);
  const extra: string[] = [];
  for (const f of shown) {
    const n = left.get(f) ?? 0;
    if (n > 0) left.set(f, n - 1);
    else extra.push(f);
  }
  return extra;
}

type Watch = ReturnType<typeof watchRequests>;

async function open(page: Page, watch: Watch, path: string, held: string[] = []): Promise<void> {
  await page.goto(path);
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  await watch.settled(held);
}

/** The GET calls a route makes once drawn, in the order it made them. */
async function readsOf(page: Page, watch: Watch, standin: Standin, path: string): Promise<string[]> {
  await standin.control('reset', {});
  await open(page, watch, path);
  const paths = (await standin.requests()).filter((r) => r.method === 'GET').map((r) => r.path);
  return [...new Set(paths)];
}

// Many page loads: a trace of each would cost more than the sweep.
test.use({ trace: 'off' });

test.describe('every read on its own', () => {
  for (const route of ROUTES) {
    test(`${route}: a read that waits or fails shows that, and nothing it does not know`, async ({ openApp, page: tab, standin }) => {
      test.setTimeout(1_800_000);
      // Every load of the route sees the same moment: "5m ago" stays "5m ago".
      await tab.clock.setFixedTime(Date.now());
      const page = await openApp({ path: route, waitForShell: true });
      const watch = watchRequests(page);
      const reads = await readsOf(page, watch, standin, route);
      const whole = await facts(page);

      const problems: string[] = [];
      const say = (read: string, when: string, what: unknown) => problems.push(`${read} ${when}: ${JSON.stringify(what)}`);
      for (const read of reads) {
        await test.step(read, async () => {
          const silent = isSilent(read, route);
          const failed = page.locator('[data-read-state="failed"]');
          const failure = failed.filter({ hasText: failureText(read) });
          await standin.control('reset', {});
          await standin.script({ path: read, method: 'GET', hold: true, status: STATUS, detail: failureText(read), count: -1 });
          await open(page, watch, route, [read]);

          // Waiting.
          const waiting = beyond(await facts(page), whole);
          if (waiting.length) say(read, 'waiting, shows', waiting);
          if (!silent && (await page.locator('[data-read-state="loading"]').count()) === 0) say(read, 'waiting', 'no loading state');

          // Failed for good.
          await standin.release(read);
          if (!silent) {
            await expect(failure.first())
              .toBeVisible()
              .catch(() => say(read, 'failed', 'no failed state with the reason'));
          }
          await watch.settled([]);
          const shown = beyond(await facts(page), whole);
          if (shown.length) say(read, 'failed, shows', shown);
          // A quiet mark (a dash beside its section's block) gives its reason on hover only.
          const others = await failed.evaluateAll(
            (els, reason) =>
              els
                .map((el) => `${el.textContent ?? ''} ${el.getAttribute('title') ?? ''}`.trim())
                .filter((said) => !said.includes(reason)),
            failureText(read),
          );
          if (others.length) say(read, 'failed, other reads failed too', others);

          // Answered again.
          await standin.control('reset', {});
          const tryAgain = failure.getByRole('button', { name: /Try again/ });
          for (let i = 0; i < 10 && (await tryAgain.count()) > 0; i++) {
            await tryAgain.first().click();
            await watch.settled([]);
          }
          if ((await failure.count()) > 0) say(read, 'after Try again', 'still failed');
          // What the pointer rests on shows its hover tools: the page is read as the user left it.
          await page.mouse.move(0, 0);
          await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
          // Hover tools fade out: read the page once its transitions have ended.
          await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'));
          const back = await facts(page);
          // A silent read has no "Try again": what it feeds comes back with its next read.
          const lost = beyond(whole, back);
          if (lost.length && !silent) say(read, 'after Try again, lost', lost);
          const more = beyond(back, whole);
          if (more.length) say(read, 'after Try again, shows', more);
        });
      }
      expect(problems, `reads of ${route} that show what they do not know`).toEqual([]);
    });
  }
});
