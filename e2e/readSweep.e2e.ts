import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Locator, Page, Request } from '@playwright/test';
import { ACCEPTED_AGREEMENT, expect, nextFrames, rereadAll, test, type Standin } from './fixtures.ts';
import { ROOT } from './paths.ts';
import { ROUTES } from './routes.ts';

// Every read of every route, of each walkthrough step and of the command palette,
// one at a time: held (a slow backend), then failed for good, then answered again,
// and, once the page is whole, failed on a re-read.
// While a read waits or has failed the screen shows that (a loading or a failed
// state, `data-read-state`), never a fact the page does not show when every read
// answers: no zero, empty list or all-clear in its place. Nor does a fact of the
// whole page vanish but with the part it stood in, which then says it is loading
// or failed. A read whose wait and failure change nothing on a page is silent
// there (a warning that shows only on a positive answer). "Try again" brings the
// page back whole. When a re-read of the read fails, what the page drew from it
// stays as last read, each part of it under the mark of kept data that names the
// failure (`data-read-state="kept"`: in the part, or heading it or a block that
// holds it), or replaced by a failed state; "Try again" takes the mark away. The reads are the GET calls the route makes, taken from the
// stand-in's log, so a new read joins by itself; a test checks that the routes
// are the router's.
//
// The reads the window's frame makes on every page (those of a page the router
// does not know) are swept one by one there. On a route they are first held and
// failed together: those that leave the page itself (its `main`, or the palette)
// as it is when they answer are not swept again one by one there; the frame
// around it is still checked in that visit.

/** What one test sweeps: a route, the stored state it opens with, and the part of the window it reads. */
interface Sweep {
  name: string;
  path: string;
  storage?: Record<string, string>;
  /** The command palette, opened over the route: only what it shows counts. */
  palette?: boolean;
  /** The frame alone: its reads are swept one by one here, on other routes where they touch the page. */
  frame?: boolean;
}

/** A page the router does not know: the window's frame around a page that reads nothing. */
const FRAME: Sweep = { name: 'a page the router does not know', path: '/no/such/page', frame: true };

/** The frame's reads, found once a worker. */
let frameReads: string[] | undefined;

const SWEEPS: Sweep[] = [
  ...ROUTES.map((path) => ({ name: path, path })),
  // The walkthrough opens at the step it stored.
  ...[2, 3, 4].map((step) => ({
    name: `/setup, step ${step}`,
    path: '/setup',
    storage: { ...ACCEPTED_AGREEMENT, 'corvane.setup.step': String(step) },
  })),
  { name: 'the command palette', path: '/email', palette: true },
  FRAME,
];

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

/** A fact the page states, and where: the keys of its element and its ancestors, outermost first. */
interface Fact {
  text: string;
  at: string;
  /** For a row of a list that draws only the rows near the view, the list's place. */
  list?: string;
}

/** What a page states, and how each of its places stands. */
interface View {
  facts: Fact[];
  /**
   * Each place: holding a loading or failed state, a part of the page (a card,
   * section, panel or dialog) that holds none, anything else, or
   * the app's root (what holds the page, and the page's own outer element),
   * which speaks for no part.
   */
  places: Record<string, 'marked' | 'part' | 'plain' | 'root'>;
  /** The places whose children include a loading or failed state, or a part holding one. */
  homes: string[];
  /** The parts of the page (cards, sections, panels, dialogs), by place. */
  parts: string[];
  /** The marks of kept data that say `keptSays`: the places holding one, and those with one among their children. */
  kept: { here: string[]; beside: string[] };
}

/** Joins the keys of a place; no page text holds it. */
const SEP = '\u0001';

/**
 * What the page (or the part `scope` names) states: each visible element's own
 * text, accessible label, progress value and live form value, each with its
 * place. Loading and failed states, toasts and the busy parts are left out: they
 * are allowed to differ. A place is its element's key after its ancestors'
 * (tag, class names, id, label, test id or title, never an index), so the same
 * part of two loads of the page has the same place.
 */
function view(page: Page, scope: string, keptSays = ''): Promise<View> {
  return page.evaluate(
    ({ scope, sep, keptSays }) => {
      const root = document.querySelector(scope) ?? document.body;
      const main = document.querySelector('main');
      const mark = '[data-read-state], [aria-busy="true"]';
      const exempt = `${mark}, [data-testid="toast"], [data-testid="welcome-overlay"], [role="tooltip"]`;
      // The parts of a page that say for what they hold: sections, cards, panels, dialogs.
      const part = [
        'section, article, aside, dialog',
        '[role="region"], [role="dialog"], [role="alertdialog"], [role="tabpanel"]',
        '.card, [class$="-card"], [class*="-card "], .panel, [class$="-panel"], [class*="-panel "]',
        scope,
      ].join(', ');
      const heading = ':is(h1, h2, h3, h4, h5, h6, legend, caption, [class*="title"])';
      const nameOf = (el: Element) =>
        el.getAttribute('aria-label') ||
        (el.getAttribute('aria-labelledby') ?? '')
          .split(/\s+/)
          .map((id) => (id ? (document.getElementById(id)?.textContent ?? '') : ''))
          .join(' ')
          .trim() ||
        el.getAttribute('data-testid') ||
        // A card or section by its title: siblings of one kind are told apart.
        (el.matches(part) && el.querySelector(`:scope > ${heading}, :scope > :not(${part}) > ${heading}`)?.textContent?.trim()) ||
        '';
      const keyOf = (el: Element) => {
        const name = nameOf(el).replace(/\s+/g, ' ').slice(0, 60);
        // React's generated ids differ between loads.
        const id = el.id && !el.id.includes(':') ? `#${el.id}` : '';
        const classes = Array.from(el.classList).sort().map((c) => `.${c}`).join('');
        return `${el.tagName.toLowerCase()}${id}${classes}${name ? `"${name}"` : ''}`;
      };
      const known = new Map<Element, string>();
      const placeOf = (el: Element): string => {
        let at = known.get(el);
        if (at === undefined) {
          at = el === root || !el.parentElement ? keyOf(el) : `${placeOf(el.parentElement)}${sep}${keyOf(el)}`;
          known.set(el, at);
        }
        return at;
      };
      const facts: { text: string; at: string }[] = [];
      const places: Record<string, 'marked' | 'part' | 'plain' | 'root'> = {};
      const homes = new Set<string>();
      const holders = new Set<Element>();
      for (const m of Array.from(root.querySelectorAll(mark))) {
        for (let at: Element | null = m; at && !holders.has(at); at = at.parentElement) holders.add(at);
      }
      // Where a loading or failed state, or a part holding one, stands.
      for (const el of holders) {
        if (el.parentElement && (el.matches(mark) || el.matches(part))) homes.add(placeOf(el.parentElement));
      }
      const here = new Set<string>();
      const beside = new Set<string>();
      const saysIt = (m: Element) => `${m.textContent ?? ''} ${m.getAttribute('title') ?? ''}`.includes(keptSays);
      for (const m of keptSays ? Array.from(root.querySelectorAll('[data-read-state="kept"]')).filter(saysIt) : []) {
        for (let at: Element | null = m; at; at = at.parentElement) here.add(placeOf(at));
        if (m.parentElement) beside.add(placeOf(m.parentElement));
      }
      const parts: string[] = [];
      const rank = { plain: 0, part: 1, marked: 2, root: 3 };
      for (const el of [root, ...Array.from(root.querySelectorAll('*'))]) {
        const at = placeOf(el);
        const state =
          el === document.body || (main && (el.contains(main) || el.parentElement === main))
            ? 'root'
            : holders.has(el) || el.closest(mark)
              ? 'marked'
              : el.matches(part)
                ? 'part'
                : 'plain';
        if (!places[at] || rank[state] > rank[places[at]]) places[at] = state;
        if (el.matches(part)) parts.push(at);
        if (el.closest(exempt)) continue;
        if (!el.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
        const row = el.closest('[aria-posinset]');
        const list = row?.parentElement ? placeOf(row.parentElement) : undefined;
        const say = (text: string) => facts.push({ text, at, ...(list ? { list } : {}) });
        let own = '';
        for (const n of Array.from(el.childNodes)) if (n.nodeType === Node.TEXT_NODE) own += n.textContent;
        own = own.replace(/\s+/g, ' ').trim();
        if (own) say(own);
        const label = el.getAttribute('aria-label');
        if (label) say(`[label] ${label}`);
        const now = el.getAttribute('aria-valuenow');
        if (now !== null) say(`[value] ${label ?? el.id} = ${now}`);
        if (
          (el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement) &&
          !el.disabled
        ) {
          const name = el.labels?.[0]?.textContent?.trim() ?? el.getAttribute('aria-label') ?? el.name;
          const value = el instanceof HTMLInputElement && (el.type === 'checkbox' || el.type === 'radio') ? String(el.checked) : el.value;
          say(`[field] ${name} = ${value}`);
        }
      }
      return { facts, places, homes: [...homes], parts, kept: { here: [...here], beside: [...beside] } };
    },
    { scope, sep: SEP, keptSays },
  );
}

const texts = (facts: Fact[]) => facts.map((f) => f.text);

/** What `shown` holds beyond `whole`, counting repeats; items are the same when their keys are. */
function beyond<T>(shown: T[], whole: T[], key: (item: T) => string = String): T[] {
  const left = new Map<string, number>();
  for (const f of whole) left.set(key(f), (left.get(key(f)) ?? 0) + 1);
  const extra: T[] = [];
  for (const f of shown) {
    const n = left.get(key(f)) ?? 0;
    if (n > 0) left.set(key(f), n - 1);
    else extra.push(f);
  }
  return extra;
}

/**
 * Facts of the whole page that `shown` lost, with the place each stood in: where
 * a text shows less often than in the whole page, the instances that left
 * their place.
 */
function lostFrom(whole: Fact[], shown: Fact[]): Fact[] {
  const missing = new Map<string, number>();
  for (const t of beyond(texts(whole), texts(shown))) missing.set(t, (missing.get(t) ?? 0) + 1);
  return beyond(whole, shown, (f) => `${f.at}${SEP}${SEP}${f.text}`).filter((f) => {
    const n = missing.get(f.text) ?? 0;
    if (n > 0) missing.set(f.text, n - 1);
    return n > 0;
  });
}

/**
 * Lost facts that no loading or failed state speaks for. A fact may go only with
 * the part of the page it stood in: going up from where it stood, a place still
 * standing must hold a loading or failed state before a part (its card,
 * section, panel or dialog) that holds none, or the app's root, is met;
 * or a place that is gone has such a state, or a part holding one, standing
 * among the siblings it stood with (a loading block that replaced the section).
 * Rows that vanish from a table in a card that says nothing are a fault.
 */
function unexplained(lost: Fact[], shown: View): string[] {
  const homes = new Set(shown.homes);
  const nearest = (f: Fact): { at: string; said: boolean } => {
    for (let at = f.at; at; at = up(at)) {
      const now = shown.places[at];
      if (now === 'marked' || (!now && homes.has(up(at)))) return { at, said: true };
      if (now === 'part' || now === 'root') return { at, said: false };
    }
    return { at: '', said: false };
  };
  return lost.flatMap((f) => {
    const { at, said } = nearest(f);
    return said ? [] : [`${f.text} (in ${at.split(SEP).slice(-2).join(' > ')})`];
  });
}

const up = (at: string) => at.slice(0, Math.max(0, at.lastIndexOf(SEP)));

/**
 * Facts of `drew` still standing with no mark of kept data near: going up from where
 * each stands to the app's root, its part (card, section, panel or dialog) or a place
 * within it must hold such a mark, or some place on the way must have one among its
 * children (a mark heading the part, or a block holding it).
 */
function unmarked(drew: Fact[], now: View): string[] {
  const { here, beside } = { here: new Set(now.kept.here), beside: new Set(now.kept.beside) };
  const parts = new Set(now.parts);
  const standing = new Set(now.facts.map((f) => `${f.at}${SEP}${SEP}${f.text}`));
  return drew.flatMap((f) => {
    if (!standing.has(`${f.at}${SEP}${SEP}${f.text}`)) return [];
    let inPart = true;
    for (let at = f.at; at && now.places[at] !== 'root'; at = up(at)) {
      if ((inPart && here.has(at)) || beside.has(up(at))) return [];
      if (parts.has(at)) inPart = false;
    }
    return [`${f.text} (in ${f.at.split(SEP).slice(-2).join(' > ')})`];
  });
}

/** Lets the page rest as the user left it: the pointer away, nothing focused, hover tools faded out. */
async function atRest(page: Page, palette = false): Promise<void> {
  // What the pointer rests on shows its hover tools: the page is read as the user left it.
  if (!palette) {
    await page.mouse.move(0, 0);
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  }
  // Hover tools fade out: read the page once its transitions have ended. The welcome
  // overlay, which the view leaves out, pulses until it goes: its own clock is not waited out.
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => {
      const target = a.effect instanceof KeyframeEffect ? a.effect.target : null;
      return a.playState !== 'running' || target?.closest('[data-testid="welcome-overlay"]');
    }),
  );
}

type Watch = ReturnType<typeof watchRequests>;

/** What a part of the page states, and how many loading, failed or busy marks it holds. */
async function pageState(page: Page, scope: string): Promise<{ facts: string[]; marks: number }> {
  const facts = texts((await view(page, scope)).facts);
  const marks = await page.locator(scope).locator('[data-read-state], [aria-busy="true"]').count();
  return { facts, marks };
}

/** Whether a part of the page states the same, holding no more marks. */
function sameState(whole: { facts: string[]; marks: number }, now: { facts: string[]; marks: number }): boolean {
  return now.marks <= whole.marks && beyond(now.facts, whole.facts).length === 0 && beyond(whole.facts, now.facts).length === 0;
}

/** What each failed state says: its text, and the reason a quiet mark gives on hover. */
function failedSays(failed: Locator): Promise<string[]> {
  return failed.evaluateAll((els) => els.map((el) => `${el.textContent ?? ''} ${el.getAttribute('title') ?? ''}`.trim()));
}

const PALETTE = '.palette';

/** Opens the sweep's route and waits until only the `held` reads are open; the palette too when it is swept. */
async function open(page: Page, watch: Watch, sweep: Sweep, held: string[] = []): Promise<void> {
  await page.goto(sweep.path);
  await drawn(page, watch, sweep, held);
}

/** Waits until the route is drawn and only the `held` reads are open; opens the palette when it is swept. */
async function drawn(page: Page, watch: Watch, sweep: Sweep, held: string[] = []): Promise<void> {
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  if (sweep.palette) {
    await page.keyboard.press('Control+k');
    await expect(page.getByRole('combobox', { name: 'Search pages and commands' })).toBeFocused();
  }
  await watch.settled(held);
}

/** The GET calls made since the stand-in's last reset, in the order they were made. */
async function readsMade(standin: Standin): Promise<string[]> {
  const paths = (await standin.requests()).filter((r) => r.method === 'GET').map((r) => r.path);
  return [...new Set(paths)];
}

/** The GET calls a route makes once drawn, in the order it made them. */
async function readsOf(page: Page, watch: Watch, standin: Standin, sweep: Sweep): Promise<string[]> {
  await standin.control('reset', {});
  await open(page, watch, sweep);
  return readsMade(standin);
}

/** The page paths of the route table, such as `/platforms/:slug/auth`. */
function routerPaths(): string[] {
  const table = readFileSync(join(ROOT, 'src', 'app', 'routes.tsx'), 'utf8');
  const named = [...table.matchAll(/\bpath: '([^']*)'/g)].map((m) => m[1]);
  // Pages made from a list: `...(['a', 'b'] as const).map((tab) => ({ path: tab, … }))`.
  const listed = [...table.matchAll(/\(\[([^\]]*)\][^()]*\)\.map\(\(?(\w+)\)? => \(\{\s*path: \2\b/g)];
  const others = [...table.matchAll(/\bpath: (?!')/g)].length - listed.length;
  expect(others, 'paths of the route table this check cannot read').toBe(0);
  const fromLists = listed.flatMap((m) => [...m[1].matchAll(/'([^']*)'/g)].map((n) => n[1]));
  return ['', ...named, ...fromLists].filter((p) => p !== '/' && p !== '*').map((p) => `/${p}`);
}

test('the sweep opens every page of the route table, and each of its tabs', async ({ openApp, page: tab, standin }) => {
  test.setTimeout(600_000);
  await tab.clock.setFixedTime(Date.now());
  const page = await openApp({ waitForShell: true });
  const watch = watchRequests(page);
  const address = () => {
    const url = new URL(page.url());
    return `${url.pathname}${url.search}`;
  };
  /** What a freshly loaded address reads and states, by address. */
  const drawnAt = new Map<string, { reads: string[]; facts: string[] }>();
  const drawnNow = async () => ({ reads: await readsMade(standin), facts: texts((await view(page, 'main')).facts) });
  const missing = new Set<string>();
  const check = (pattern: string) => {
    // A page with a parameter is swept when the sweep opens it with any value.
    const match = new RegExp(`^${pattern.replace(/:\w+/g, '[^/?]+').replace(/\?/g, '\\?')}$`);
    if (!ROUTES.some((route) => match.test(route))) missing.add(pattern.replace(/:\w+/g, 'linkedin'));
  };
  for (const path of routerPaths()) {
    await standin.control('reset', {});
    await page.goto(path.replace(/:\w+/g, 'linkedin'));
    await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
    await watch.settled([]);
    // A path that forwards is swept where it lands.
    const landed = new URL(page.url()).pathname === path.replace(/:\w+/g, 'linkedin');
    if (landed && !drawnAt.has(address())) drawnAt.set(address(), await drawnNow());
    check(landed ? path : address());
    const tabs = page.getByRole('main').getByRole('tablist').first().getByRole('tab', { disabled: false });
    for (let i = 0; i < (await tabs.count()); i++) {
      await tabs.nth(i).click();
      await watch.settled([]);
      check(address());
    }
  }

  // A page shown at a second address (a tab's page on its own) is swept at the first: there it
  // makes every read it makes here, and states all it states here. An address loaded above is
  // not loaded again.
  const drawnOnce = async (at: string) => {
    if (!drawnAt.has(at)) {
      await readsOf(page, watch, standin, { name: at, path: at });
      drawnAt.set(at, await drawnNow());
    }
    return drawnAt.get(at)!;
  };
  const unswept: string[] = [];
  for (const at of missing) {
    const here = await drawnOnce(at);
    let found = false;
    for (const route of [...ROUTES].sort((a, b) => Number(drawnAt.has(b)) - Number(drawnAt.has(a)))) {
      const there = await drawnOnce(route);
      found = here.reads.every((r) => there.reads.includes(r)) && beyond(here.facts, there.facts).length === 0;
      if (found) break;
    }
    if (!found) unswept.push(at);
  }
  expect(unswept, 'pages and tabs the sweep does not open').toEqual([]);
});

// Many page loads: a trace of each would cost more than the sweep.
test.use({ trace: 'off' });

test.describe('every read on its own', () => {
  for (const sweep of SWEEPS) {
    test(`${sweep.name}: a read that waits or fails shows that, and nothing it does not know`, async ({ openApp, page: tab, standin }) => {
      test.setTimeout(1_800_000);
      // Every load of the route sees the same moment: "5m ago" stays "5m ago".
      await tab.clock.setFixedTime(Date.now());
      // The first load's GET calls are the route's reads.
      const watch = watchRequests(tab);
      await standin.control('reset', {});
      const page = await openApp({ path: sweep.path, storage: sweep.storage });
      await drawn(page, watch, sweep);
      const reads = await readsMade(standin);
      const scope = sweep.palette ? PALETTE : 'body';
      const part = page.locator(scope);
      const whole = (await view(page, scope)).facts;

      const problems: string[] = [];
      const say = (read: string, when: string, what: unknown) => problems.push(`${read} ${when}: ${JSON.stringify(what)}`);
      /** The page as `differs` last read it. */
      let last: View | undefined;
      /** Whether the page differs from the whole page; says what it shows beyond it and what it lost unexplained. */
      const differs = async (read: string, when: string, keptSays = '') => {
        const now = await view(page, scope, keptSays);
        last = now;
        const shown = beyond(texts(now.facts), texts(whole));
        if (shown.length) say(read, `${when}, shows`, shown);
        // A mark over kept data moves what stands below it: a list that draws only the rows
        // near the view may draw fewer, which are not lost while it draws some.
        const drawing = new Set(now.facts.map((f) => f.list));
        const lost = lostFrom(whole, now.facts).filter((f) => !(keptSays && f.list && drawing.has(f.list)));
        const silently = unexplained(lost, now);
        if (silently.length) say(read, `${when}, lost outside a loading or failed state`, silently);
        return shown.length > 0 || lost.length > 0;
      };
      // The frame's reads, held and then failed together. Those the page names in its
      // failed states are swept one by one; the others are held and failed together once
      // more, and where the page itself then stands as it does when they answer, they
      // are not swept one by one on this route.
      let own = reads;
      const inPage = sweep.palette ? PALETTE : 'main';
      const pageWhole = await pageState(page, inPage);
      const framed = sweep.frame ? [] : (frameReads ??= await readsOf(page, watch, standin, FRAME)).filter((r) => reads.includes(r));
      /** Holds the reads, then fails them; says whether the page itself stood as it does when they answer. */
      const together = async (held: string[]): Promise<boolean> => {
        const name = `${held.join(' + ')} together`;
        await standin.control('reset', {});
        for (const read of held) {
          await standin.script({ path: read, method: 'GET', hold: true, status: STATUS, detail: failureText(read), count: -1 });
        }
        await open(page, watch, sweep, held);
        await differs(name, 'waiting');
        const waiting = sameState(pageWhole, await pageState(page, inPage));
        await standin.release();
        await watch.settled([]);
        await differs(name, 'failed');
        return waiting && sameState(pageWhole, await pageState(page, inPage));
      };
      if (framed.length > 0) {
        await test.step(`${framed.join(', ')}, together`, async () => {
          if (await together(framed)) {
            own = reads.filter((r) => !framed.includes(r));
            return;
          }
          const said = (await failedSays(page.locator(inPage).locator('[data-read-state="failed"]'))).join('\n');
          const quiet = framed.filter((read) => !said.includes(failureText(read)));
          if (quiet.length > 0 && quiet.length < framed.length && (await together(quiet))) {
            own = reads.filter((r) => !quiet.includes(r));
          }
        });
      }
      for (const read of own) {
        await test.step(read, async () => {
          const failed = part.locator('[data-read-state="failed"]');
          const failure = failed.filter({ hasText: failureText(read) });
          await standin.control('reset', {});
          await standin.script({ path: read, method: 'GET', hold: true, status: STATUS, detail: failureText(read), count: -1 });
          await open(page, watch, sweep, [read]);

          // Waiting. A read that changes nothing while it waits or fails is silent: a
          // warning that shows only on a positive answer. Any other says so.
          if ((await differs(read, 'waiting')) && (await part.locator('[data-read-state="loading"]').count()) === 0) {
            say(read, 'waiting', 'no loading state');
          }
          // What the page drew from the read: what it lost while the read waited.
          const drew = lostFrom(whole, last!.facts);

          // Failed for good.
          await standin.release(read);
          await watch.settled([]);
          if (await differs(read, 'failed')) {
            await expect(failure.first())
              .toBeVisible()
              .catch(() => say(read, 'failed', 'no failed state with the reason'));
          }
          // A quiet mark (a dash beside its section's block) gives its reason on hover only.
          const others = (await failedSays(failed)).filter((said) => !said.includes(failureText(read)));
          if (others.length) say(read, 'failed, other reads failed too', others);

          // Answered again.
          await standin.control('reset', {});
          const tryAgain = failure.getByRole('button', { name: /Try again/ });
          for (let i = 0; i < 10 && (await tryAgain.count()) > 0; i++) {
            await tryAgain.first().click();
            await watch.settled([]);
          }
          if ((await failure.count()) > 0) say(read, 'after Try again', 'still failed');
          /** Says what the page, at rest, lost or shows beyond the whole page. */
          const checkWhole = async (when: string) => {
            await atRest(page, sweep.palette);
            const back = texts((await view(page, scope)).facts);
            const lost = beyond(texts(whole), back);
            if (lost.length) say(read, `${when}, lost`, lost);
            const more = beyond(back, texts(whole));
            if (more.length) say(read, `${when}, shows`, more);
          };
          await checkWhole('after Try again');

          // Kept: with the page whole, a re-read of the read fails. A read that drew nothing here
          // (silent while it waited), or that is not read again, keeps nothing to mark.
          if (drew.length === 0) return;
          await standin.control('reset', {});
          await standin.script({ path: read, method: 'GET', status: STATUS, detail: failureText(read), count: -1 });
          await rereadAll(page);
          await watch.settled([]);
          if (!(await readsMade(standin)).includes(read)) return;
          await differs(read, 'kept', failureText(read));
          const bare = unmarked(drew, last!);
          if (bare.length) say(read, 'kept, drawn without the mark of kept data', bare);
          const kept = part.locator('[data-read-state="kept"]');
          // Answered again, one "Try again" takes every mark away.
          await standin.control('reset', {});
          if ((await kept.count()) > 0) {
            const again = kept.getByRole('button', { name: 'Try again' });
            if ((await again.count()) === 0) say(read, 'kept', 'no Try again');
            else await again.first().click({ timeout: 5000 }).catch(() => {});
            await watch.settled([]);
          }
          if ((await kept.count()) > 0) say(read, 'kept, after Try again', 'still marked');
          await checkWhole('kept, after Try again');
        });
      }
      expect(problems, `reads of ${sweep.name} that show what they do not know`).toEqual([]);
    });
  }
});
