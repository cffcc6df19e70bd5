import {
  check,
  checkEqual,
  eventually,
  seeText,
  storageValue,
  test,
  waitForShell,
} from './harness.ts';

test('first start shows the agreement; "I accept" unlocks only within 24 px of the end', async (t) => {
  const page = await t.openApp({ storage: {} });
  const accept = page.getByRole('button', { name: 'I accept' });
  await accept.waitFor({ state: 'visible' });
  await seeText(page, 'Corvane End User License Agreement');
  await seeText(page, 'Version 2026-05-09');
  // The splash handed over to the gate.
  await eventually(() => page.evaluate(() => document.getElementById('boot-splash') === null), 'the splash to go');
  await seeText(page, 'Scroll to the end to enable Accept.');
  check(await accept.isDisabled(), '"I accept" starts disabled');

  const body = page.getByTestId('agreement-body');
  const scrollToShort = (px: number) =>
    body.evaluate((el, short) => {
      el.scrollTop = el.scrollHeight - el.clientHeight - short;
      return el.scrollHeight - el.clientHeight - el.scrollTop;
    }, px);
  const slack = await scrollToShort(30);
  check(slack >= 29, `the agreement must be longer than its body (left ${slack}px)`);
  await page.waitForTimeout(200);
  check(await accept.isDisabled(), '"I accept" stays disabled 30 px short of the end');

  await scrollToShort(20);
  await eventually(() => accept.isEnabled(), '"I accept" to enable 20 px short of the end');
  await seeText(page, 'Scroll-through complete.');
  await accept.click();

  await waitForShell(page);
  checkEqual(await storageValue(page, 'eula.acceptedVersion'), '2026-05-09', 'accepted version');
  const at = await storageValue(page, 'eula.acceptedAt');
  check(at !== null && !Number.isNaN(Date.parse(at)), `acceptedAt is a time (${at})`);
});

test('an older accepted version shows the agreement again', async (t) => {
  const page = await t.openApp({ storage: { 'eula.acceptedVersion': '2025-01-01' } });
  await page.getByRole('button', { name: 'I accept' }).waitFor();
  check((await page.locator('nav[aria-label="Main"]').count()) === 0, 'no shell behind the gate');
});

test('"Decline & quit" asks the shell to exit', async (t) => {
  const page = await t.openApp({ storage: {} });
  await page.getByRole('button', { name: 'Decline & quit' }).click();
  await eventually(
    () => page.evaluate(() => (window as any).__e2eBridge.calls.some((c: { cmd: string }) => c.cmd === 'exit_app')),
    'exit_app',
  );
});

const FIRST_FRAME = () => {
  // Runs before the page's own scripts: notes the colours of the first frame.
  requestAnimationFrame(() => {
    const splash = document.getElementById('boot-splash');
    (window as any).__firstFrame = {
      theme: document.documentElement.getAttribute('data-theme'),
      page: getComputedStyle(document.body).backgroundColor,
      splash: splash ? getComputedStyle(splash).backgroundColor : null,
      appRendered: (document.getElementById('root')?.childElementCount ?? 0) > 0,
    };
  });
};

test('the stored theme applies before the first paint', async (t) => {
  const cases = [
    { stored: 'dark', theme: 'dark', colour: 'rgb(20, 17, 13)' },
    { stored: null, theme: 'light', colour: 'rgb(250, 247, 240)' },
  ];
  for (const c of cases) {
    const page = await t.context.newPage();
    // Hold the interface's script back so only index.html can have set the theme.
    await page.route('**/assets/*.js', async (route) => {
      await new Promise((r) => setTimeout(r, 600));
      await route.fallback();
    });
    const storage: Record<string, string> = { 'eula.acceptedVersion': '2026-05-09' };
    if (c.stored) storage['theme-preference'] = c.stored;
    await page.addInitScript((s) => {
      localStorage.clear();
      for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
    }, storage);
    await page.addInitScript(FIRST_FRAME);
    await page.goto('/', { waitUntil: 'commit' });
    const frame = await eventually(() => page.evaluate(() => (window as any).__firstFrame), 'the first frame');
    checkEqual(frame, { theme: c.theme, page: c.colour, splash: c.colour, appRendered: false }, `first frame (${c.stored})`);
    await waitForShell(page);
    checkEqual(await storageValue(page, 'theme-preference'), c.theme, 'stored theme after start');
    await page.close();
  }
});

test('the theme switch flips the palette and remembers it', async (t) => {
  const page = await t.openApp({ storage: {} });
  await page.getByRole('button', { name: 'Switch to dark mode' }).click();
  await page.getByRole('button', { name: 'Switch to light mode' }).waitFor();
  checkEqual(await page.evaluate(() => document.documentElement.dataset.theme), 'dark', 'data-theme');
  checkEqual(await storageValue(page, 'theme-preference'), 'dark', 'stored theme');
  const bg = await page.evaluate(() => getComputedStyle(document.querySelector('.agreement-dialog')!).backgroundColor);
  checkEqual(bg, 'rgb(34, 28, 22)', 'dark surface');
});

test('settings with a 24-hour clock switch the clock style', async (t) => {
  const standin = await t.startOwnStandin();
  await standin.control('/__control/state', { settings: { display: { time_format: '24h' } } });
  const page = await t.openApp({
    standin,
    storage: { 'eula.acceptedVersion': '2026-05-09', 'corvane.hour12': 'true' },
    waitForShell: true,
  });
  await eventually(async () => (await storageValue(page, 'corvane.hour12')) === 'false', 'corvane.hour12 = "false"');
});

test('a path that matches no route shows "Nothing here." with the path', async (t) => {
  const page = await t.openApp({ path: '/no/such/page', waitForShell: true });
  await seeText(page, 'Nothing here.');
  await seeText(page, 'That page does not exist — or it moved. Either way, the Dashboard is a safer bet.');
  await seeText(page, '/no/such/page');
  await page.getByRole('button', { name: 'Back to Dashboard' }).click();
  await eventually(() => new URL(page.url()).pathname === '/', 'the dashboard path');
});

test('/qa?tab=manual lands on /assistant?tab=helper without a history entry for /qa', async (t) => {
  const page = await t.openApp({ path: '/start-here', waitForShell: true });
  await page.goto('/qa?tab=manual');
  await eventually(() => {
    const u = new URL(page.url());
    return u.pathname === '/assistant' && u.search === '?tab=helper';
  }, '/assistant?tab=helper');
  await page.goBack();
  await eventually(() => new URL(page.url()).pathname === '/start-here', 'back to where we were');
});

test('the sidebar keeps its collapsed state and section state across a reload', async (t) => {
  const page = await t.openApp({ path: '/settings/ai-voice', waitForShell: true });
  const active = () =>
    page.locator('nav[aria-label="Main"] a[aria-current="page"]').evaluateAll((els) => els.map((e) => e.textContent));
  checkEqual((await active()).sort(), ['Generators', 'Settings'], 'active items');

  await page.getByRole('button', { name: 'AI' }).click();
  check((await page.getByRole('link', { name: 'Assistant' }).count()) === 0, 'the AI section closes');
  checkEqual(await storageValue(page, 'sidebar.expanded.AI'), 'false', 'section state');

  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  checkEqual(JSON.parse((await storageValue(page, 'sidebar-storage')) ?? 'null'), { state: { isCollapsed: true }, version: 0 }, 'sidebar-storage');
  // Collapsed, every item shows, with its label as tooltip.
  await page.getByRole('link', { name: 'Assistant' }).waitFor();

  await page.reload();
  await page.getByRole('button', { name: 'Expand sidebar' }).waitFor();
  await page.getByRole('button', { name: 'Expand sidebar' }).click();
  await page.getByRole('button', { name: 'AI' }).waitFor();
  check((await page.getByRole('link', { name: 'Assistant' }).count()) === 0, 'the AI section stays closed');
});
