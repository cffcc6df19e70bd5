import { AGREEMENT_VERSION, expect, holdClock, storageValue, shellCalls, test } from './fixtures.ts';

test('first start shows the agreement; "I accept" unlocks only within 24 px of the end', async ({ openApp }) => {
  const page = await openApp({ storage: {} });
  const accept = page.getByRole('button', { name: 'I accept' });
  await expect(accept).toBeVisible();
  await expect(page.getByRole('dialog', { name: 'Corvane End User License Agreement' })).toBeVisible();
  await expect(page.getByText(`Version ${AGREEMENT_VERSION}`, { exact: true })).toBeVisible();
  // The splash handed over to the gate.
  await expect(page.locator('#boot-splash')).toHaveCount(0);
  await expect(page.getByText('Scroll to the end to enable Accept.', { exact: true })).toBeVisible();
  await expect(accept).toBeDisabled();

  // Scrolls to `short` px before the end; resolves with what is left once the
  // page has handled the scroll and drawn the result.
  const body = page.getByTestId('agreement-body');
  const scrollToShort = (short: number) =>
    body.evaluate(
      (el, px) =>
        new Promise<number>((resolve) => {
          el.addEventListener('scroll', () => requestAnimationFrame(() => resolve(el.scrollHeight - el.clientHeight - el.scrollTop)), {
            once: true,
          });
          el.scrollTop = el.scrollHeight - el.clientHeight - px;
        }),
      short,
    );
  expect(await scrollToShort(30), 'the agreement is longer than its body').toBeGreaterThanOrEqual(29);
  await expect(accept, '30 px short of the end').toBeDisabled();

  await scrollToShort(20);
  await expect(accept).toBeEnabled();
  await expect(page.getByText('Scroll-through complete.', { exact: true })).toBeVisible();
  await accept.click();

  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  expect(await storageValue(page, 'eula.acceptedVersion')).toBe(AGREEMENT_VERSION);
  const at = await storageValue(page, 'eula.acceptedAt');
  expect(Number.isNaN(Date.parse(at ?? '')), `acceptedAt is a time (${at})`).toBe(false);
});

test('an older accepted version shows the agreement again', async ({ openApp }) => {
  const page = await openApp({ storage: { 'eula.acceptedVersion': '2025-01-01' } });
  await expect(page.getByRole('button', { name: 'I accept' })).toBeVisible();
  await expect(page.getByRole('navigation', { name: 'Main' }), 'no shell behind the gate').toHaveCount(0);
});

test('"Decline & quit" asks the shell to exit', async ({ openApp }) => {
  const page = await openApp({ storage: {} });
  await page.getByRole('button', { name: 'Decline & quit' }).click();
  await expect.poll(async () => (await shellCalls(page)).map((c) => c.cmd)).toContain('exit_app');
});

declare global {
  interface Window {
    __firstFrame?: { theme: string | null; page: string; splash: string | null; appRendered: boolean };
  }
}

const firstPaints = [
  { stored: 'dark', theme: 'dark', colour: 'rgb(20, 17, 13)' },
  { stored: null, theme: 'light', colour: 'rgb(250, 247, 240)' },
];
for (const c of firstPaints) {
  test(`the stored theme applies before the first paint (${c.stored ?? 'nothing'} stored)`, async ({ page }) => {
    // Hold the interface's script back until the first frame is seen, so only index.html can have set the theme.
    let release = () => {};
    const held = new Promise<void>((r) => (release = r));
    await page.route('**/assets/*.js', async (route) => {
      await held;
      await route.fallback();
    });
    const storage: Record<string, string> = { 'eula.acceptedVersion': AGREEMENT_VERSION };
    if (c.stored) storage['theme-preference'] = c.stored;
    await page.addInitScript((s) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
    }, storage);
    await page.addInitScript(() => {
      requestAnimationFrame(() => {
        const splash = document.getElementById('boot-splash');
        window.__firstFrame = {
          theme: document.documentElement.getAttribute('data-theme'),
          page: getComputedStyle(document.body).backgroundColor,
          splash: splash ? getComputedStyle(splash).backgroundColor : null,
          appRendered: (document.getElementById('root')?.childElementCount ?? 0) > 0,
        };
      });
    });
    await page.goto('/', { waitUntil: 'commit' });
    await expect.poll(() => page.evaluate(() => window.__firstFrame ?? null)).not.toBeNull();
    const { splash, ...frame } = (await page.evaluate(() => window.__firstFrame))!;
    expect(frame).toEqual({ theme: c.theme, page: c.colour, appRendered: false });
    // On a busy machine the first frame can come before the splash is parsed: then
    // only the page shows, in the theme's colour.
    expect([c.colour, null]).toContain(splash);
    release();
    await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
    expect(await storageValue(page, 'theme-preference')).toBe(c.theme);
  });
}

test('the theme switch flips the palette and remembers it', async ({ openApp }) => {
  const page = await openApp({ storage: {} });
  await page.getByRole('button', { name: 'Switch to dark mode' }).click();
  await expect(page.getByRole('button', { name: 'Switch to light mode' })).toBeVisible();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
  expect(await storageValue(page, 'theme-preference')).toBe('dark');
  await expect(page.locator('.agreement-dialog')).toHaveCSS('background-color', 'rgb(34, 28, 22)');
});

test('settings with a 24-hour clock switch the clock style', async ({ openApp, standin }) => {
  await standin.setState({ settings: { display: { time_format: '24h' } } });
  const page = await openApp({ storage: { 'eula.acceptedVersion': AGREEMENT_VERSION, 'corvane.hour12': 'true' }, waitForShell: true });
  await expect.poll(() => storageValue(page, 'corvane.hour12')).toBe('false');
});

test('a path that matches no route shows "Nothing here." with the path', async ({ openApp }) => {
  const page = await openApp({ path: '/no/such/page', waitForShell: true });
  await expect(page.getByText('Nothing here.', { exact: true })).toBeVisible();
  await expect(
    page.getByText('That page does not exist — or it moved. Either way, the Dashboard is a safer bet.', { exact: true }),
  ).toBeVisible();
  await expect(page.getByText('/no/such/page', { exact: true })).toBeVisible();
  await page.getByRole('button', { name: 'Back to Dashboard' }).click();
  await expect(page).toHaveURL((url) => url.pathname === '/');
});

test('/qa?tab=manual lands on /assistant?tab=helper without a history entry for /qa', async ({ openApp }) => {
  const page = await openApp({ path: '/start-here', waitForShell: true });
  await page.goto('/qa?tab=manual');
  await expect(page).toHaveURL((url) => url.pathname === '/assistant' && url.search === '?tab=helper');
  await page.goBack();
  await expect(page).toHaveURL((url) => url.pathname === '/start-here');
});

test('the sidebar keeps its collapsed state and section state across a reload', async ({ openApp }) => {
  const page = await openApp({ path: '/settings/ai-voice', waitForShell: true });
  const nav = page.getByRole('navigation', { name: 'Main' });
  // One item is lit and announced as the page: the one whose address is the closer match.
  await expect(nav.locator('a.active')).toHaveText(['Generators'], { useInnerText: true });
  await expect(nav.locator('a[aria-current="page"]')).toHaveText(['Generators'], { useInnerText: true });

  await page.getByRole('button', { name: 'AI' }).click();
  await expect(page.getByRole('link', { name: 'Assistant' }), 'the AI section closes').toHaveCount(0);
  expect(await storageValue(page, 'sidebar.expanded.AI')).toBe('false');

  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  await expect.poll(async () => JSON.parse((await storageValue(page, 'sidebar-storage')) ?? 'null')).toEqual({
    state: { isCollapsed: true },
    version: 0,
  });
  // Collapsed, every item shows, with its label as tooltip.
  await expect(page.getByRole('link', { name: 'Assistant' })).toBeVisible();

  await page.reload();
  await page.getByRole('button', { name: 'Expand sidebar' }).click();
  await expect(page.getByRole('button', { name: 'AI' })).toBeVisible();
  await expect(page.getByRole('link', { name: 'Assistant' }), 'the AI section stays closed').toHaveCount(0);
});

/** The reads the frame sends at start, whatever the page. */
const FRAME_READS = [
  '/api/settings',
  '/api/user-profile/completeness',
  '/api/jobs/analytics',
  '/api/jobs/status',
  '/api/system/run-alerts',
  '/api/review/enabled',
];

test("a page's own reads are not held behind the frame's, however slow the backend", async ({ openApp, standin }) => {
  // The browser keeps six connections to the backend. With every read of the frame waiting on
  // the backend, the page's reads still go out, beside at most two of them, and the page draws.
  for (const path of FRAME_READS) await standin.script({ path, method: 'GET', hold: true, count: -1 });
  const page = await openApp({ path: '/pipeline', waitForShell: true });
  await expect(page.locator('[data-stage="applied"] [data-card]').first()).toBeVisible();
  const reads = (await standin.requests()).filter((r) => r.method === 'GET').map((r) => r.path);
  const firstOfPage = reads.findIndex((path) => !FRAME_READS.includes(path));
  expect(firstOfPage, `the frame's reads before the page's first: ${reads.join(', ')}`).toBeGreaterThanOrEqual(0);
  expect(firstOfPage, `the frame's reads before the page's first: ${reads.join(', ')}`).toBeLessThanOrEqual(2);

  // Once the backend answers, the frame's other reads go out in turn.
  await standin.release();
  await expect
    .poll(async () => new Set((await standin.requests()).map((r) => r.path).filter((path) => FRAME_READS.includes(path))).size)
    .toBe(FRAME_READS.length);
});

test.describe('the frame’s screens are accessible in both themes', () => {
  test('boot splash', async ({ page, checkA11y, screenshots }) => {
    // The splash stands while the interface's script is still on its way.
    await page.route('**/assets/*.js', () => {});
    await page.goto('/', { waitUntil: 'commit' });
    await expect(page.getByRole('status', { name: 'Loading Corvane' })).toBeVisible();
    await checkA11y();
    await screenshots('boot-splash');
  });

  test('agreement', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ storage: {} });
    await expect(page.getByRole('dialog', { name: 'Corvane End User License Agreement' })).toBeVisible();
    await checkA11y();
    await screenshots('agreement');
  });

  test('shell', async ({ openApp, checkA11y, screenshots }) => {
    await openApp({ waitForShell: true });
    await checkA11y();
    await screenshots('shell');
  });

  test('not-found page', async ({ openApp, checkA11y, screenshots }) => {
    const page = await openApp({ path: '/no/such/page', waitForShell: true });
    await expect(page.getByText('Nothing here.', { exact: true })).toBeVisible();
    await checkA11y();
    await screenshots('not-found');
  });
});

test.describe('the welcome overlay', () => {
  // Other tests never see it.
  test.use({ welcomeOverlay: true });

  test('takes no clicks, and is readable halfway through its fade', async ({ page, openApp, checkA11y }) => {
    // The overlay stays while the page's clock is held; it fades once the clock is moved on.
    await page.clock.install();
    await openApp();
    await holdClock(page);
    const overlay = page.getByTestId('welcome-overlay');
    // Time moves on in small steps until the overlay shows, then until it starts to fade.
    await expect(async () => {
      await page.clock.fastForward(100);
      await expect(overlay).toBeVisible({ timeout: 2000 });
    }).toPass();
    // The page beneath takes the pointer while the overlay shows.
    await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Settings' }).click({ timeout: 30_000 });
    await expect(page).toHaveURL(/\/settings$/);
    await expect(overlay).toBeVisible();
    await expect(async () => {
      await page.clock.fastForward(250);
      await expect(overlay).toHaveClass(/fading/, { timeout: 2000 });
    }).toPass();
    // A copy of the fading overlay, held at half its opacity over the page: the words must be
    // gone or readable at every frame of the fade (the page's own copy goes once the clock runs).
    await overlay.evaluate((el) => {
      const copy = el.cloneNode(true) as HTMLElement;
      copy.removeAttribute('data-testid');
      copy.id = 'fading-overlay';
      copy.style.opacity = '0.5';
      document.body.append(copy);
    });
    await page.clock.resume();
    await checkA11y({ include: '#fading-overlay' });
  });
});
