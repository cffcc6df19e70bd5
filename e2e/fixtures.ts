// What every browser test uses: `test` with its fixtures, and `expect`.
// See e2e/README.md for how to write a page test.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import AxeBuilder from '@axe-core/playwright';
import { expect, test as base, type FileChooser, type Locator, type Page } from '@playwright/test';
import { ACCEPTED_AGREEMENT, bridgeFor, installPageSetup, type BridgeOptions } from './bridge.ts';
import { serveDist } from './dist.ts';
import { ARTIFACTS } from './paths.ts';
import { startStandin, type Standin } from './standin.ts';

export { expect };
export {
  ACCEPTED_AGREEMENT,
  answerCommand,
  AGREEMENT_VERSION,
  channelOf,
  emitShellEvent,
  listening,
  releaseCommand,
  sendToChannel,
  shellCalls,
  type BridgeOptions,
  type ShellCall,
} from './bridge.ts';
export type { Script, Standin } from './standin.ts';

export type Theme = 'light' | 'dark';
export const THEMES: readonly Theme[] = ['light', 'dark'];

export interface OpenAppOptions {
  /** Where to start; default "/". */
  path?: string;
  /** localStorage before any page script runs; default: the agreement accepted. */
  storage?: Record<string, string>;
  /** The fake shell bridge's extra answers and failures; false for a plain browser. */
  bridge?: BridgeOptions | false;
  /** The backend the bridge names; default the test's own stand-in if it took one, else the worker's shared one. */
  standin?: Standin;
  /** Resolve only once the application shell (its sidebar) shows. */
  waitForShell?: boolean;
  /** Another tab of the test's context; default the test's page. */
  page?: Page;
}

export interface A11yOptions {
  /** Check only this part of the page (a CSS selector). */
  include?: string;
  exclude?: string[];
  /** Rules to leave out; say why next to the call. */
  disableRules?: string[];
  /** Run only these rules (where a test sweeps many screens for one kind of fault). */
  rules?: string[];
}

export interface ScreenshotOptions {
  /** Picture only this element (scrolled into view). */
  element?: Locator;
  /** Waits, after each theme switch, for what redraws on its own (a chart, a canvas). */
  ready?: (theme: Theme) => Promise<void>;
}

/** The hosted job-board health feed, served by a local server of the test's own. */
export interface HealthFeed {
  url: string;
  /** What the feed answers from now on: its entries, or a failing status. */
  answer(body: { platforms: unknown[] } | unknown, status?: number): void;
  /** How many times the page asked. */
  requests(): number;
}

interface Fixtures {
  /** A health feed of the test's own; the page's requests for the feed (whatever origin the build names) reach it. */
  healthFeed: HealthFeed;
  /** A stand-in of the test's own, started on first use: script it, seed it, change its state. */
  standin: Standin;
  /** Opens the interface with the fake shell bridge and seeded storage. */
  openApp: (options?: OpenAppOptions) => Promise<Page>;
  /** Runs axe-core on the page as it is, in both themes; fails on serious or critical findings and on text in its ground's colour. */
  checkA11y: (options?: A11yOptions) => Promise<void>;
  /** Saves test-artifacts/e2e/<name>-light.png and <name>-dark.png of the whole window (or of `element`). */
  screenshots: (name: string, options?: ScreenshotOptions) => Promise<void>;
  /** Set with test.use({ allowPageErrors: true }) where an uncaught page error is the point. */
  allowPageErrors: boolean;
  /** Set with test.use({ welcomeOverlay: true }) where a test looks at the welcome overlay; other tests never see it. */
  welcomeOverlay: boolean;
  failOnPageErrors: void;
  sharedStandinUnchanged: void;
  ownStandin: { current?: Standin };
}

interface WorkerFixtures {
  /** The worker's stand-in, shared by its tests: read it, never change it. */
  sharedStandin: Standin;
  distServer: { url: string };
  /** The proxy every request off this machine goes to, and goes no further. */
  nowhere: { url: string };
}

/** The hosts the tests serve on; a request to any other goes to a proxy that answers none. */
const LOOPBACK = ['127.0.0.1', 'localhost', '[::1]'];

/** The page's wait before its first retry of a failed call, in milliseconds (the second waits twice as long, …). */
const RETRY_DELAY_MS = 5;

/**
 * The welcome overlay greets each load of the page for three seconds, drawn over
 * the whole window and faded out frame by frame: a test that is not about it
 * would pay for those frames on every load. It is kept where a test asks for it.
 */
const NO_WELCOME_CSS = '[data-testid="welcome-overlay"] { display: none !important; }';

/** Hides what moves or only greets (the welcome overlay), so checks and pictures see the screen itself. */
const QUIET_CSS = `
  *, *::before, *::after { transition: none !important; animation: none !important; caret-color: transparent !important; }
  ${NO_WELCOME_CSS}
`;

/**
 * What moves forever (a spinner, a loading block's pulse) moves once: a page left
 * waiting would otherwise have its frames drawn sixty times a second for as long
 * as a test looks at it. Animations that end, and the classes and events they
 * drive, stay as they are.
 */
const STILL_CSS = '*, *::before, *::after { animation-iteration-count: 1 !important; }';

/** Puts a style sheet into the page before its own scripts run. */
function styleBeforeScripts(css: string): void {
  const style = document.createElement('style');
  style.textContent = css;
  const put = () => (document.head ?? document.documentElement)?.append(style);
  if (document.documentElement) put();
  else document.addEventListener('readystatechange', put, { once: true });
}

/** axe-core as the page runs it, put in once per document and frame. */
const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const AXE_IN_PAGE = '/* axe-core is in the page */';

/** Puts axe-core into each frame of the page that has none yet. */
async function withAxe(page: Page): Promise<void> {
  for (const frame of page.frames()) {
    // A frame that went meanwhile needs none.
    const has = await frame.evaluate(() => 'axe' in window).catch(() => true);
    if (!has) await frame.evaluate(AXE_SOURCE);
  }
}

/** Runs `fn` with the page in each theme, then puts the page's own theme back. */
async function inEachTheme(page: Page, fn: (theme: Theme) => Promise<void>): Promise<void> {
  const setTheme = (theme: string | null) =>
    page.evaluate((t) => {
      if (t === null) document.documentElement.removeAttribute('data-theme');
      else document.documentElement.setAttribute('data-theme', t);
    }, theme);
  const original = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  try {
    for (const theme of THEMES) {
      await setTheme(theme);
      await fn(theme);
    }
  } finally {
    await setTheme(original);
  }
}

/**
 * Runs in the page: visible text whose colour is the colour of the ground it is
 * drawn on (its own background or the nearest one behind it), such as a label
 * in the red of its own red button. Colours are compared as drawn, whatever
 * form the style gives them in.
 */
function textOnItsOwnGround({ include, exclude }: { include: string; exclude: string[] }): string[] {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  const ink = canvas.getContext('2d', { willReadFrequently: true });
  if (!ink) throw new Error('no 2D canvas to compare colours on');
  const drawn = (colour: string): number[] => {
    ink.clearRect(0, 0, 1, 1);
    ink.fillStyle = colour;
    ink.fillRect(0, 0, 1, 1);
    return Array.from(ink.getImageData(0, 0, 1, 1).data);
  };
  const groundOf = (el: Element): number[] | null => {
    for (let at: Element | null = el; at; at = at.parentElement) {
      const rgba = drawn(getComputedStyle(at).backgroundColor);
      if (rgba[3] > 0) return rgba;
    }
    return null;
  };
  const found: string[] = [];
  const checked = new Set<Element>();
  for (const root of document.querySelectorAll(include)) {
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const el = node.parentElement;
      if (!el || checked.has(el) || !node.textContent?.trim()) continue;
      checked.add(el);
      if (exclude.some((selector) => el.closest(selector))) continue;
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || !el.checkVisibility({ opacityProperty: true, visibilityProperty: true })) continue;
      const text = drawn(getComputedStyle(el).color);
      const ground = groundOf(el);
      if (text[3] > 0 && ground && text.slice(0, 3).every((c, i) => c === ground[i])) {
        const name = `${el.tagName.toLowerCase()}${el.className && typeof el.className === 'string' ? `.${el.className.trim().split(/\s+/).join('.')}` : ''}`;
        found.push(`${name} "${node.textContent.trim().slice(0, 40)}" in rgb(${text.slice(0, 3).join(', ')})`);
      }
    }
  }
  return found;
}

export const test = base.extend<Fixtures, WorkerFixtures>({
  sharedStandin: [
    async ({}, use) => {
      const standin = await startStandin();
      await use(standin);
      await standin.stop();
    },
    { scope: 'worker' },
  ],

  distServer: [
    async ({}, use) => {
      const server = await serveDist();
      await use(server);
      await server.close();
    },
    { scope: 'worker' },
  ],

  baseURL: async ({ distServer }, use) => {
    await use(distServer.url);
  },

  // Tests never leave this machine: the browser sends every request but those to loopback to a
  // proxy that closes each connection. (Routing each request past the test instead costs the
  // browser a round trip to it for every file and call the page loads.)
  nowhere: [
    async ({}, use) => {
      const server = createNetServer((socket) => socket.destroy());
      await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
      const address = server.address();
      await use({ url: `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}` });
      await new Promise<void>((r) => server.close(() => r()));
    },
    { scope: 'worker' },
  ],

  launchOptions: [
    async ({ launchOptions, nowhere }, use) => {
      await use({ ...launchOptions, proxy: { server: nowhere.url, bypass: LOOPBACK.join(',') } });
    },
    { scope: 'worker' },
  ],

  // A read the backend fails is tried again at once: the client's attempts stay the same, only
  // its waits between them shrink to milliseconds. Endless animations run once, and the welcome
  // overlay is not drawn unless the test asks for it.
  context: async ({ context, welcomeOverlay }, use) => {
    await context.addInitScript((ms) => {
      window.__CORVANE_TEST_RETRY_DELAY_MS = ms;
      // The page gives it `rereadAll` (see `rereadAll` below).
      window.__CORVANE_TEST_READS__ = {};
    }, RETRY_DELAY_MS);
    await context.addInitScript(styleBeforeScripts, welcomeOverlay ? STILL_CSS : `${STILL_CSS}\n${NO_WELCOME_CSS}`);
    await use(context);
  },

  welcomeOverlay: [false, { option: true }],

  allowPageErrors: [false, { option: true }],

  failOnPageErrors: [
    async ({ context, allowPageErrors }, use) => {
      const errors: string[] = [];
      context.on('weberror', (e) => errors.push(`${e.page()?.url() ?? '?'}: ${e.error().stack ?? e.error().message}`));
      await use();
      if (!allowPageErrors) expect(errors, 'uncaught errors in the page').toEqual([]);
    },
    { auto: true },
  ],

  // The worker's stand-in serves every test that has none of its own, in any
  // order: a test that changed it would change what later tests read.
  sharedStandinUnchanged: [
    async ({ sharedStandin }, use) => {
      await sharedStandin.control('reset', {});
      await use();
      const writes = (await sharedStandin.requests())
        .filter((r) => !['GET', 'HEAD', 'OPTIONS', 'WS'].includes(r.method))
        .map((r) => `${r.method} ${r.path}`);
      expect(writes, 'calls that change data go to a stand-in of the test\'s own (the `standin` fixture)').toEqual([]);
    },
    { auto: true },
  ],

  healthFeed: async ({ context }, use) => {
    let body: unknown = { platforms: [] };
    let status = 200;
    let asked = 0;
    const server = createServer((req, res) => {
      if (new URL(req.url ?? '/', 'http://x').pathname !== '/platform-health') {
        res.writeHead(404).end();
        return;
      }
      asked++;
      res.writeHead(status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
      res.end(JSON.stringify(body));
    });
    await new Promise<void>((r) => server.listen(0, '127.0.0.1', r));
    const address = server.address();
    const url = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
    // The built interface names the hosted API host; its feed requests are answered here.
    await context.route('**/platform-health', async (route) => {
      const response = await route.fetch({ url: `${url}/platform-health` });
      await route.fulfill({ response });
    });
    await use({
      url,
      answer(next, nextStatus = 200) {
        body = next;
        status = nextStatus;
      },
      requests: () => asked,
    });
    server.closeAllConnections();
    await new Promise<void>((r) => server.close(() => r()));
  },

  ownStandin: async ({}, use) => {
    await use({});
  },

  standin: async ({ ownStandin }, use) => {
    const standin = await startStandin();
    ownStandin.current = standin;
    await use(standin);
    await standin.stop();
  },

  openApp: async ({ page, sharedStandin, ownStandin }, use) => {
    await use(async (options = {}) => {
      const target = options.page ?? page;
      const backend = options.standin ?? ownStandin.current ?? sharedStandin;
      const bridge = options.bridge === false ? null : bridgeFor(backend, options.bridge ?? {});
      await target.addInitScript(recordToasts);
      await installPageSetup(target, options.storage ?? ACCEPTED_AGREEMENT, bridge);
      await target.goto(options.path ?? '/');
      if (options.waitForShell) await expect(target.getByRole('navigation', { name: 'Main' })).toBeVisible();
      return target;
    });
  },

  checkA11y: async ({ page }, use) => {
    await use(async (options = {}) => {
      const quiet = await page.addStyleTag({ content: QUIET_CSS });
      const found: Array<{ theme: Theme; rule: string; impact: string; help: string; targets: string[] }> = [];
      try {
        await withAxe(page);
        await inEachTheme(page, async (theme) => {
          // Run in the page's own frames (axe.run), only the findings sent back: the partial runs
          // with a blank page to join them, and the passes' nodes, cost seconds a check.
          let builder = new AxeBuilder({ page, axeSource: AXE_IN_PAGE })
            .setLegacyMode(true)
            .options({ resultTypes: ['violations'], ...(options.rules?.length ? { iframes: false } : {}) });
          if (options.rules?.length) builder = builder.withRules(options.rules);
          if (options.include) builder = builder.include(options.include);
          for (const selector of options.exclude ?? []) builder = builder.exclude(selector);
          if (options.disableRules?.length) builder = builder.disableRules(options.disableRules);
          const { violations } = await builder.analyze();
          for (const v of violations) {
            if (v.impact !== 'serious' && v.impact !== 'critical') continue;
            found.push({
              theme,
              rule: v.id,
              impact: v.impact,
              help: v.help,
              targets: v.nodes.map((n) => `${n.target.join(' ')} — ${n.failureSummary ?? ''}`.replace(/\s+/g, ' ')),
            });
          }
          const unreadable = await page.evaluate(textOnItsOwnGround, { include: options.include ?? 'body', exclude: options.exclude ?? [] });
          if (unreadable.length > 0) {
            found.push({ theme, rule: 'text-on-its-own-ground', impact: 'critical', help: 'Text drawn in the colour of its ground', targets: unreadable });
          }
        });
      } finally {
        await quiet.evaluate((el) => (el as Element).remove());
      }
      expect(found, `accessibility findings on ${page.url()}`).toEqual([]);
    });
  },

  screenshots: async ({ page }, use) => {
    await use(async (name, options = {}) => {
      if (!/^[a-z0-9][a-z0-9-]*$/.test(name)) throw new Error(`screenshot names are lower-case words with "-": ${name}`);
      await page.evaluate(() => document.fonts.ready);
      await inEachTheme(page, async (theme) => {
        await options.ready?.(theme);
        const shot = { path: join(ARTIFACTS, `${name}-${theme}.png`), animations: 'disabled', style: QUIET_CSS } as const;
        await (options.element ? options.element.screenshot(shot) : page.screenshot(shot));
      });
    });
  },
});

declare global {
  interface Window {
    __e2eToasts?: Array<{ text: string; taken: boolean }>;
    __CORVANE_TEST_RETRY_DELAY_MS?: unknown;
    __CORVANE_TEST_READS__?: { rereadAll?: () => Promise<void> };
  }
}

/** From now on every read (GET) made since the stand-in's last reset answers `status` with `detail`, retries and all. */
export async function failReadsMade(standin: Standin, detail: string, status = 500): Promise<void> {
  const reads = new Set((await standin.requests()).filter((r) => r.method === 'GET').map((r) => r.path));
  for (const path of reads) await standin.script({ path, method: 'GET', status, detail, count: -1 });
}

/**
 * Reads again every query the page shows, as when the backend's data changed: a read
 * scripted to fail then fails on a page that had its data. Resolves once every one answered.
 */
export async function rereadAll(page: Page): Promise<void> {
  await page.evaluate(() => window.__CORVANE_TEST_READS__!.rereadAll!());
}

// Toasts go after a few seconds, sooner than a loaded machine may look: the
// page keeps the text of every toast it showed, for expectToast.
function recordToasts(): void {
  if (window.__e2eToasts) return;
  const shown: Array<{ text: string; taken: boolean }> = [];
  window.__e2eToasts = shown;
  const take = (node: Node) => {
    if (!(node instanceof Element)) return;
    const toasts = node.matches('[data-testid="toast"]') ? [node] : Array.from(node.querySelectorAll('[data-testid="toast"]'));
    for (const t of toasts) shown.push({ text: t.querySelector('.toast__message')?.textContent ?? '', taken: false });
  };
  new MutationObserver((records) => {
    for (const r of records) r.addedNodes.forEach(take);
  }).observe(document, { childList: true, subtree: true });
}

/**
 * Waits until the page has shown a toast whose text contains `text` (or
 * matches it), gone by now or not. Each showing answers one check: a toast
 * expected twice must have been shown twice.
 */
export async function expectToast(page: Page, text: string | RegExp): Promise<void> {
  const wanted: { part?: string; source?: string; flags?: string } =
    typeof text === 'string' ? { part: text } : { source: text.source, flags: text.flags };
  await expect
    .poll(
      () =>
        page.evaluate((w) => {
          const shown = window.__e2eToasts;
          if (!shown) return 'no toasts are recorded on this page (open it with openApp)';
          const hit = shown.find(
            (s) => !s.taken && (w.part !== undefined ? s.text.includes(w.part) : new RegExp(w.source ?? '', w.flags).test(s.text)),
          );
          if (!hit) return `shown so far: ${JSON.stringify(shown)}`;
          hit.taken = true;
          return true;
        }, wanted),
      { message: `a toast with ${String(text)}` },
    )
    .toBe(true);
}

/**
 * The file pickers a page opens, in order. One listener stays for the page's life: a listener
 * added and removed for each picker turns the browser's interception of pickers off and on, and
 * a click can come before it is back on, opening a picker the test never sees.
 */
export function filePickers(page: Page): { next(): Promise<FileChooser> } {
  const opened: FileChooser[] = [];
  const waiting: Array<(chooser: FileChooser) => void> = [];
  page.on('filechooser', (chooser) => {
    const taker = waiting.shift();
    if (taker) taker(chooser);
    else opened.push(chooser);
  });
  return {
    next: () => {
      const chooser = opened.shift();
      return chooser ? Promise.resolve(chooser) : new Promise((resolve) => waiting.push(resolve));
    },
  };
}

/**
 * Stops the page's installed clock a moment from now. A busy machine can let
 * that moment pass before the clock is told; then it tries again.
 */
export async function holdClock(page: Page): Promise<void> {
  await expect(async () => {
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 200);
  }).toPass();
}

/** The texts of every toast the page has shown so far, in order, gone or not. */
export function shownToasts(page: Page): Promise<string[]> {
  return page.evaluate(() => (window.__e2eToasts ?? []).map((s) => s.text));
}

/** The stored value of a localStorage key. */
export function storageValue(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => window.localStorage.getItem(k), key);
}

/**
 * Resolves once the page has drawn two more frames: what it was told before
 * is on screen by then. Use it before a "not shown" check (never with a paused clock).
 */
export async function nextFrames(page: Page): Promise<void> {
  await page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
}

/**
 * Holds the page's requests whose URL matches `url` (a glob or a RegExp) until
 * `release()`, so a test can see the waiting state however fast the backend is.
 */
export async function holdCalls(page: Page, url: string | RegExp): Promise<{ release(): Promise<void> }> {
  const held: Array<() => Promise<void>> = [];
  let holding = true;
  await page.route(url, (route) => {
    if (holding) held.push(() => route.fallback());
    else void route.fallback();
  });
  return {
    async release() {
      holding = false;
      await Promise.all(held.splice(0).map((go) => go()));
    },
  };
}
