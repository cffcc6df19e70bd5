import type { Page, Request } from '@playwright/test';
import { ACCEPTED_AGREEMENT, AGREEMENT_VERSION, expect, expectToast, holdCalls, holdClock, shellCalls, type Standin, storageValue, test } from './fixtures.ts';

const sent = async (standin: Standin, method: string, path: string) =>
  (await standin.requests()).filter((r) => r.method === method && r.path === path).map((r) => r.body);

const unsaved = (page: Page) => page.getByText('Unsaved changes', { exact: true });

/** Opens the settings page once the form is filled. */
async function openSettings(openApp: (o?: object) => Promise<Page>, options: object = {}): Promise<Page> {
  const page = await openApp({ path: '/settings', waitForShell: true, ...options });
  await expect(page.getByLabel('Location to use when a platform has none set')).toBeEnabled();
  await expect(page.getByLabel('Global pace multiplier')).toBeEnabled();
  return page;
}

async function openBlocked(page: Page) {
  await page.getByRole('navigation', { name: 'On this page' }).getByRole('button', { name: 'When sites block you' }).click();
  await expect(page.getByRole('button', { name: 'Save proxy' })).toBeVisible();
}

/** Changes a field in each of the four parts one save writes: settings, job search, pace and proxy. */
async function editEverySection(page: Page) {
  await page.getByLabel('Concurrent browsers').fill('10');
  await page.getByLabel('Location to use when a platform has none set').fill('');
  await page.getByLabel('Global pace multiplier').fill('2');
  await page.getByRole('radio', { name: /Use your own AI provider/ }).check();
  await openBlocked(page);
  await page.getByLabel('Host', { exact: true }).fill('proxy2.example.net');
  await expect(unsaved(page)).toBeVisible();
}

test.describe('settings', () => {
  test('the browser count takes any typing and is brought into range when left', async ({ openApp }) => {
    const page = await openSettings(openApp);
    const browsers = page.getByLabel('Concurrent browsers');
    await browsers.fill('15');
    await expect(browsers, 'typed freely').toHaveValue('15');
    await browsers.blur();
    await expect(browsers, 'clamped when left').toHaveValue('10');
  });

  test('choosing your own AI provider starts on one default provider with its model listed once', async ({ openApp }) => {
    const page = await openSettings(openApp);
    await page.getByRole('radio', { name: /Use your own AI provider/ }).check();
    await expect(page.getByLabel('Provider', { exact: true }), 'one default provider').toHaveValue('gemini');
    await expect(page.getByLabel('Model', { exact: true }).getByRole('option', { name: 'gemini-2.5-flash', exact: true })).toHaveCount(1);
  });

  test('one save sends four writes; a failing one leaves the others in force', async ({ openApp, standin }) => {
    const page = await openSettings(openApp);
    await expect(unsaved(page)).toHaveCount(0);
    await editEverySection(page);

    await standin.script({ path: '/api/settings/speed', method: 'POST', status: 422, detail: 'delay_multiplier is locked' });
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'Settings saved');
    await expectToast(page, 'Proxy settings saved');
    await expectToast(page, 'delay_multiplier is locked');

    // Only what changed: no provider is stored, so the one shown goes with the AI section.
    expect(await sent(standin, 'POST', '/api/settings')).toEqual([
      { performance: { max_concurrent_browsers: 10 }, ai: { use_own_ai_provider: true, provider: 'gemini' } },
    ]);
    expect(await sent(standin, 'POST', '/api/settings/job-search'), 'a cleared location is sent empty').toEqual([{ location: '' }]);
    expect(await sent(standin, 'POST', '/api/settings/speed')).toEqual([{ delay_multiplier: 2 }]);
    const [proxy] = (await sent(standin, 'POST', '/api/settings/proxy')) as Array<Record<string, unknown>>;
    expect(proxy).toMatchObject({ host: 'proxy2.example.net', port: '8080', password: '', disabled_platforms: ['linkedin'] });
  });

  test('a failed write stays unsaved and the next save sends it alone; the saved values come back on reload', async ({
    openApp,
    standin,
  }) => {
    const page = await openSettings(openApp);
    await editEverySection(page);
    await standin.script({ path: '/api/settings/speed', method: 'POST', status: 422, detail: 'delay_multiplier is locked' });
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'delay_multiplier is locked');

    await expect(unsaved(page), 'the failed pace write is still unsaved').toBeVisible();
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expect(unsaved(page)).toHaveCount(0);
    expect(await sent(standin, 'POST', '/api/settings/speed')).toEqual([{ delay_multiplier: 2 }, { delay_multiplier: 2 }]);
    expect(await sent(standin, 'POST', '/api/settings/job-search'), 'the location went once').toHaveLength(1);
    await page.reload();
    await expect(page.getByLabel('Location to use when a platform has none set')).toHaveValue('');
    await expect(page.getByLabel('Concurrent browsers')).toHaveValue('10');
  });

  test('leaving with unsaved changes asks first; after a save nothing asks', async ({ openApp, standin }) => {
    void standin;
    const page = await openSettings(openApp);
    const location = page.getByLabel('Location to use when a platform has none set');
    await location.fill('Austin, TX');
    const dashboard = page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Dashboard' });
    const question = page.getByRole('alertdialog', { name: 'Unsaved settings' });

    await dashboard.click();
    await expect(question).toContainText('Save settings first, or leave without saving?');
    await question.getByRole('button', { name: 'Stay' }).click();
    await expect(page).toHaveURL(/\/settings$/);
    await expect(location).toHaveValue('Austin, TX');

    // Unloading the page asks through the web view's own prompt (the desktop window's close never asks).
    const prompt = page.waitForEvent('dialog');
    await page.close({ runBeforeUnload: true });
    const dialog = await prompt;
    expect(dialog.type()).toBe('beforeunload');
    await dialog.dismiss();
    expect(page.isClosed()).toBe(false);

    // The dashboard's code is held back, as on a slow machine: the page left is gone at once
    // all the same, and going back before the dashboard arrives asks nothing again.
    const dashboardCode = await holdCalls(page, /\/DashboardPage-[^/]*\.js$/);
    await dashboard.click();
    await question.getByRole('button', { name: 'Leave' }).click();
    await expect(page).toHaveURL(/\/$/);
    await expect(page.getByRole('status', { name: 'Loading page' })).toBeVisible();
    await expect(location).toHaveCount(0);
    await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Settings' }).click();
    await expect(page).toHaveURL(/\/settings$/);
    await expect(location, 'the edit left behind is gone; the saved value is back').toHaveValue('Remote');
    await expect(question).toHaveCount(0);
    await dashboardCode.release();

    await expect(location).toBeEnabled();
    await location.fill('Denver, CO');
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'Settings saved');
    await expect(unsaved(page)).toHaveCount(0);
    // The location alone changed: it alone is written, the settings write is not sent.
    expect([await sent(standin, 'POST', '/api/settings/job-search'), await sent(standin, 'POST', '/api/settings')]).toEqual([
      [{ location: 'Denver, CO' }],
      [],
    ]);
    await dashboard.click();
    await expect(page).toHaveURL(/\/$/);
    await expect(question).toHaveCount(0);
    const closed = page.waitForEvent('close');
    await page.close({ runBeforeUnload: true });
    await closed;
  });

  for (const [outcome, answer, told] of [
    ['fails', { status: 422, detail: 'Settings file is locked' }, 'Failed to save settings: Settings file is locked'],
    ['succeeds', {}, 'Settings saved'],
  ] as const) {
    test(`leaving while a save runs says it is saving, and the save that then ${outcome} is told on the page the user went to`, async ({
      openApp,
      standin,
    }) => {
      const page = await openSettings(openApp);
      await page.getByLabel('Concurrent browsers').fill('4');
      await standin.script({ path: '/api/settings', method: 'POST', hold: true, ...answer });
      await page.getByRole('button', { name: 'Save settings' }).click();
      await expect(page.getByRole('button', { name: 'Saving…' })).toBeDisabled();

      await page.getByRole('navigation', { name: 'Main' }).getByRole('link', { name: 'Dashboard' }).click();
      const question = page.getByRole('alertdialog', { name: 'Still saving' });
      await expect(question).toContainText('A save is still running.');
      await question.getByRole('button', { name: 'Leave' }).click();
      await expect(page).toHaveURL(/\/$/);

      expect(await standin.release('/api/settings')).toBe(1);
      await expectToast(page, told);
    });
  }

  test('"Saving…" ends with the answers of the writes, while the reads they refresh are still out', async ({ openApp, standin }) => {
    const page = await openSettings(openApp);
    await page.getByLabel('Concurrent browsers').fill('4');
    await page.getByLabel('Global pace multiplier').fill('2');
    await expect(unsaved(page)).toBeVisible();
    // The pace read the save refreshes, and an unrelated one, answer only when released.
    const held = ['/api/settings/speed', '/api/settings/inbox'];
    for (const path of held) await standin.script({ path, method: 'GET', hold: true, count: -1 });
    const out = new Set<Request>();
    page.on('request', (r) => held.some((path) => r.url().endsWith(path)) && out.add(r));
    const answered = (r: Request) => out.delete(r);
    page.on('requestfinished', answered);
    page.on('requestfailed', answered);

    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'Settings saved');
    await expect(page.getByRole('button', { name: 'Save settings' })).toBeEnabled();
    expect(held.filter((path) => [...out].some((r) => r.url().endsWith(path))), 'the refreshed reads are still out').toEqual(held);
    await expect(unsaved(page), 'the written pace is in force').toHaveCount(0);
    await expect(page.getByLabel('Global pace multiplier')).toHaveValue('2');
    await standin.release();
  });

  test('the theme switches at once and a saved time format reaches every clock at once', async ({ openApp, standin }) => {
    const page = await openSettings(openApp);
    await page.getByRole('button', { name: 'Toggle theme (currently light)' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await expect(page.getByRole('button', { name: 'Toggle theme (currently dark)' })).toBeVisible();
    expect(await storageValue(page, 'theme-preference')).toBe('dark');
    await expect(unsaved(page), 'the backend learns of it with Save settings').toBeVisible();

    expect(await storageValue(page, 'corvane.hour12')).not.toBe('false');
    await page.getByRole('radio', { name: '24-hour' }).check();
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expect.poll(() => storageValue(page, 'corvane.hour12')).toBe('false');
    const [body] = (await sent(standin, 'POST', '/api/settings')) as Array<{ display: unknown }>;
    expect(body.display).toMatchObject({ theme: 'dark', time_format: '24h' });
    await expect(unsaved(page)).toHaveCount(0);
  });

  test('privacy switches save at once; the crash mirror holds only what the backend confirmed', async ({ openApp, standin }) => {
    await standin.setState({ settings: { privacy: { beta_build: true } } });
    const page = await openSettings(openApp);
    await expect(page.getByText('Beta build — diagnostics are on')).toBeVisible();
    const crash = page.getByRole('switch', { name: 'Send crash reports' });
    const telemetry = page.getByRole('switch', { name: 'Send anonymous usage telemetry' });
    await expect.poll(() => storageValue(page, 'corvane.privacy.crash_reporting_enabled')).toBe('0');

    await crash.click();
    await expectToast(page, 'Privacy preference saved');
    await expect(crash).toHaveAttribute('aria-checked', 'true');
    expect(await storageValue(page, 'corvane.privacy.crash_reporting_enabled')).toBe('1');

    await standin.script({ path: '/api/settings', method: 'POST', status: 422, detail: 'privacy is managed by your organisation' });
    await crash.click();
    await expectToast(page, 'Failed: privacy is managed by your organisation. Your privacy preference was not saved.');
    await expect(crash, 'the stored value shows again').toHaveAttribute('aria-checked', 'true');
    expect(await storageValue(page, 'corvane.privacy.crash_reporting_enabled')).toBe('1');

    await telemetry.click();
    await expect(telemetry).toHaveAttribute('aria-checked', 'true');
    // The switch turns as it is pressed; its write reaches the backend after.
    await expect.poll(() => sent(standin, 'POST', '/api/settings')).toEqual([
      { privacy: { crash_reporting_enabled: true } },
      { privacy: { crash_reporting_enabled: false } },
      { privacy: { telemetry_enabled: true } },
    ]);
  });

  test('Connect Gmail opens Google and asks every 2 seconds until the link is made', async ({ openApp, standin, page }) => {
    // The page's own asks, counted as it makes them: an ask is on its way from the call
    // on, before the browser reports it.
    await page.addInitScript(() => {
      const asks = { started: 0, answered: 0 };
      (window as unknown as { __gmailAsks: typeof asks }).__gmailAsks = asks;
      const fetchOnce = window.fetch.bind(window);
      window.fetch = (input: RequestInfo | URL, init?: RequestInit) => {
        const url = new URL(input instanceof Request ? input.url : String(input), location.href);
        if (url.pathname !== '/api/settings/inbox/google' || (init?.method ?? 'GET') !== 'GET') return fetchOnce(input, init);
        asks.started += 1;
        return fetchOnce(input, init).finally(() => (asks.answered += 1));
      };
    });
    const asks = () => page.evaluate(() => (window as unknown as { __gmailAsks: { started: number; answered: number } }).__gmailAsks);
    // The sign-in waits for the test to finish it, however slow the machine.
    await standin.setState({ inbox: { gmailSignInMs: Number.MAX_SAFE_INTEGER } });
    await page.clock.install();
    await openSettings(openApp, { bridge: { answers: { 'plugin:opener|open_url': null } } });
    await page.getByRole('button', { name: 'Connect Gmail' }).click();
    await expectToast(page, 'Google opened in your browser. Allow reading Gmail, then come back here.');
    const opened = (await shellCalls(page)).filter((c) => c.cmd === 'plugin:opener|open_url');
    expect(opened).toHaveLength(1);
    expect((opened[0].args as { url: string }).url).toMatch(/^https:\/\/accounts\.google\.com\//);
    await expect(page.getByRole('button', { name: 'Waiting for Google…' })).toBeDisabled();

    // The clock stops and the ask on its way, if any, is answered: the count below is exact.
    await holdClock(page);
    await expect
      .poll(async () => {
        const { started, answered } = await asks();
        return started - answered;
      })
      .toBe(0);
    // The sign-in completes; the next 2-second ask sees it.
    await standin.setState({ inbox: { gmailSignInMs: 0 } });
    const asked = (await asks()).started;
    await page.clock.fastForward(2_100);
    // The answer reaches the screen as the clock moves on, in steps far shorter than an ask's.
    const connected = page.getByText('Gmail connected');
    await expect
      .poll(async () => {
        await page.clock.runFor(10);
        return connected.count();
      })
      .toBe(1);
    expect((await asks()).started).toBe(asked + 1);
    await page.clock.resume();
    await expect(page.getByText('as jordan.avery@gmail.com. Corvane checks your job emails every minute.')).toBeVisible();
    await expect(page.getByRole('region', { name: 'Reading status' })).toContainText('Seen: 3 rejections');

    await page.getByRole('button', { name: 'Check now' }).first().click();
    await expectToast(page, 'Checked: 1 new email, 1 job moved.');
  });

  test('Disconnect unlinks Gmail and offers Connect again; a refused one keeps the link', async ({ openApp, standin }) => {
    await standin.setState({ inbox: { gmail: { connected: true, email: 'jordan.avery@gmail.com' } } });
    await standin.script({ path: '/api/settings/inbox/google/disconnect', method: 'POST', status: 409, detail: 'A check is running' });
    const page = await openSettings(openApp);
    const linked = page.getByText('as jordan.avery@gmail.com. Corvane checks your job emails every minute.');
    await expect(linked).toBeVisible();
    await page.getByRole('button', { name: 'Disconnect', exact: true }).click();
    await expectToast(page, "Couldn't disconnect: A check is running");
    await expect(linked).toBeVisible();

    await page.getByRole('button', { name: 'Disconnect', exact: true }).click();
    await expectToast(page, 'Gmail disconnected. Corvane no longer reads it.');
    await expect(page.getByRole('button', { name: 'Connect Gmail' })).toBeEnabled();
    await expect(linked).toHaveCount(0);
    expect(await sent(standin, 'POST', '/api/settings/inbox/google/disconnect')).toEqual([{}, {}]);
  });

  test('app password: test, save, and test again with the saved password; edits survive a settings-wide refresh', async ({
    openApp,
    standin,
    context,
    baseURL,
  }) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
    const page = await openSettings(openApp);
    await page.getByText('Yahoo, iCloud or Fastmail instead (app password)').click();
    const test = page.getByRole('button', { name: 'Test', exact: true });
    await expect(test, 'no address yet').toBeDisabled();

    await page.getByRole('button', { name: 'Copy filter' }).click();
    await expectToast(page, 'Filter copied. Paste it into Gmail’s search box.');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toMatch(/^from:\(greenhouse\.io OR .* OR interview\)$/);

    await page.getByLabel('Email service').selectOption({ label: 'Fastmail' });
    await page.getByLabel('Email address').fill('jordan@fastmail.com');
    await page.getByLabel('App password').fill('abcd efgh ijkl mnop');
    await expect(unsaved(page), 'job-reply edits count as unsaved').toBeVisible();
    await test.click();
    const ok = 'Connected to imap.fastmail.com — label "Jobs" found.';
    await expect(page.locator('#replies').getByRole('status')).toHaveText(ok);
    await expectToast(page, ok);

    await page.getByRole('switch', { name: 'Read job replies and update the Pipeline' }).click();
    await page.getByRole('button', { name: 'Save job replies' }).click();
    await expectToast(page, 'Job replies on. The app checks the label every minute.');
    await expect(page.getByLabel('App password')).toHaveValue('');
    await expect(page.getByLabel('App password')).toHaveAttribute('placeholder', 'Saved (leave empty to keep)');
    await expect(unsaved(page)).toHaveCount(0);

    await test.click();
    await expectToast(page, ok);
    expect(await sent(standin, 'PUT', '/api/settings/inbox')).toEqual([
      { enabled: true, email: 'jordan@fastmail.com', host: 'imap.fastmail.com', label: 'Jobs', password: 'abcd efgh ijkl mnop' },
    ]);
    expect(await sent(standin, 'POST', '/api/settings/inbox/test')).toEqual([
      { email: 'jordan@fastmail.com', host: 'imap.fastmail.com', label: 'Jobs', password: 'abcd efgh ijkl mnop' },
      { email: 'jordan@fastmail.com', host: 'imap.fastmail.com', label: 'Jobs' },
    ]);

    // A settings write refreshes every settings read, the inbox too; the address being edited stays.
    await page.getByLabel('Email address').fill('jordan.avery@fastmail.com');
    await page.getByLabel('Concurrent browsers').fill('4');
    const reads = (await sent(standin, 'GET', '/api/settings/inbox')).length;
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'Settings saved');
    await expect.poll(async () => (await sent(standin, 'GET', '/api/settings/inbox')).length).toBeGreaterThan(reads);
    await expect(page.getByLabel('Email address')).toHaveValue('jordan.avery@fastmail.com');
    await expect(unsaved(page)).toBeVisible();
  });

  test('proxy: guarded test, test and save keep the stored password, unknown boards kept', async ({ openApp, standin }) => {
    await standin.setState({ boardConfig: { proxy: { disabled_platforms: ['linkedin', 'myboard'] } } });
    const page = await openSettings(openApp);
    await openBlocked(page);
    await expect(unsaved(page), 'an unknown stored board is not an unsaved change').toHaveCount(0);
    await expect(page.getByLabel('Password', { exact: true })).toHaveAttribute('placeholder', '•••• keep saved ••••');

    const testButton = page.getByRole('button', { name: 'Test connection' });
    await page.getByLabel('Port', { exact: true }).fill('');
    await testButton.click();
    await expectToast(page, 'Set host + port + enable the proxy before testing.');
    expect(await sent(standin, 'POST', '/api/settings/proxy/test'), 'nothing sent').toEqual([]);
    await page.getByLabel('Port', { exact: true }).fill('8080');

    await testButton.click();
    await expectToast(page, 'Connected as 203.0.113.45 (real: 198.51.100.7)');
    await page.getByRole('button', { name: 'Save proxy' }).click();
    await expectToast(page, 'Proxy settings saved');
    expect(await sent(standin, 'POST', '/api/settings/proxy/test')).toEqual([
      { host: 'proxy.example.net', port: '8080', username: 'corvane', password: '' },
    ]);
    expect(await sent(standin, 'POST', '/api/settings/proxy')).toEqual([
      {
        host: 'proxy.example.net',
        port: '8080',
        username: 'corvane',
        password: '',
        country: 'US',
        enabled: true,
        disabled_platforms: ['myboard', 'linkedin'],
      },
    ]);

    // The stored password is still there: a test with the empty field passes, a wrong one does not.
    await page.getByLabel('Password', { exact: true }).fill('wrong-one');
    await testButton.click();
    await expectToast(page, 'The proxy refused the login (407).');
    await page.getByLabel('Password', { exact: true }).fill('');
    await testButton.click();
    await expectToast(page, 'Connected as 203.0.113.45 (real: 198.51.100.7)');
    expect((await sent(standin, 'POST', '/api/settings/proxy/test')).at(-1)).toMatchObject({ password: '' });

    await page.getByRole('switch', { name: 'Enable proxy' }).click();
    await expect(testButton).toBeDisabled();
    await expect(unsaved(page)).toBeVisible();
  });

  test('"Save settings" with a port no proxy can use says the proxy was not saved, and saves the rest', async ({ openApp, standin }) => {
    const page = await openSettings(openApp);
    await page.getByLabel('Global pace multiplier').fill('2');
    await openBlocked(page);
    await page.getByLabel('Port', { exact: true }).fill('70000');
    await page.getByRole('button', { name: 'Save settings' }).click();
    await expectToast(page, 'Proxy not saved: the port must be a whole number from 1 to 65535.');
    await expectToast(page, 'Settings saved');
    expect(await sent(standin, 'POST', '/api/settings/speed')).toEqual([{ delay_multiplier: 2 }]);
    expect(await sent(standin, 'POST', '/api/settings/proxy')).toEqual([]);
    await expect(unsaved(page), 'the proxy is still unsaved').toBeVisible();
  });

  test('the CAPTCHA solver: own key mode, a blank key sends nothing, a typed key is saved and is no unsaved change', async ({
    openApp,
    standin,
  }) => {
    const page = await openSettings(openApp);
    await openBlocked(page);
    await page.getByRole('button', { name: 'Use your own CapSolver key instead' }).click();
    await expectToast(page, 'Switched to your own CapSolver key');
    const key = page.getByLabel('CapSolver API key');
    await key.fill('   ');
    await page.getByRole('button', { name: 'Save key' }).click();
    await expectToast(page, 'No key to save.');
    expect(await sent(standin, 'POST', '/api/settings/captcha-keys')).toEqual([]);

    await key.fill(' CAP-7f3a ');
    await expect(unsaved(page)).toHaveCount(0);
    await page.getByRole('button', { name: 'Save key' }).click();
    await expectToast(page, 'CapSolver API key saved');
    await expect(key).toHaveValue('');
    await expect(key).toHaveAttribute('placeholder', '•••• saved ••••');
    expect(await sent(standin, 'POST', '/api/settings/captcha-keys')).toEqual([{ capsolver_api_key: 'CAP-7f3a' }]);
  });

  test('review mode and launch at sign-in switch at once; "Check for updates" keeps its time', async ({ openApp, standin }) => {
    const bridge = { answers: { 'plugin:autostart|is_enabled': false, 'plugin:autostart|enable': null, 'plugin:updater|check': null } };
    const page = await openSettings(openApp, { bridge });
    const review = page.getByRole('switch', { name: 'Review every application before submitting' });
    await review.click();
    await expectToast(page, 'Review mode is on. Each application will pause for your approval.');
    await expect(review).toHaveAttribute('aria-checked', 'true');
    expect(await sent(standin, 'POST', '/api/review/enabled')).toEqual([{ enabled: true }]);

    // The system still lists it as off: the switch says so and stays off.
    await page.getByRole('switch', { name: 'Start Corvane when I sign in to my computer' }).click();
    await expect(page.locator('#app').getByText(/^Couldn't change the sign-in setting: Your computer still lists Corvane as not starting/)).toBeVisible();
    await expectToast(page, /^Couldn't change the sign-in setting: /);
    await expect(page.getByRole('switch', { name: 'Start Corvane when I sign in to my computer' })).toHaveAttribute('aria-checked', 'false');

    // The layout's own check at start keeps its time too; the manual one keeps a later one.
    await expect.poll(() => storageValue(page, 'updater.lastChecked')).not.toBeNull();
    const before = await storageValue(page, 'updater.lastChecked');
    await page.getByRole('button', { name: /^Status/ }).click();
    await expect(page.getByText('Installed version')).toBeVisible();
    await page.getByRole('button', { name: 'Check for updates' }).click();
    await expectToast(page, "You're on the latest Corvane.");
    await expect.poll(() => storageValue(page, 'updater.lastChecked')).not.toBe(before);
  });

  test('while closed, "When sites block you" says on its heading that its proxy read waits or failed; opened, the section says why', async ({
    openApp,
    standin,
    checkA11y,
    screenshots,
  }) => {
    await standin.script({ path: '/api/settings/proxy', method: 'GET', hold: true, status: 409, detail: 'The store is locked', count: -1 });
    const page = await openSettings(openApp);
    const section = page.locator('#blocked');
    const fold = section.getByRole('button', { name: 'When sites block you' });
    await expect(fold).toHaveAttribute('aria-expanded', 'false');
    await expect(section.getByRole('status', { name: 'Loading proxy settings' })).toBeVisible();

    await standin.release('/api/settings/proxy');
    const compact = section.getByRole('alert').filter({ hasText: "Couldn't load proxy settings: The store is locked" });
    await expect(compact).toBeVisible();
    await expect(compact.getByRole('button', { name: 'Try again' })).toBeVisible();
    await checkA11y();
    await section.scrollIntoViewIfNeeded();
    await screenshots('read-failed-folded-heading');

    // Opened, the block in the section says it, once.
    await fold.click();
    await expect(section.getByRole('alert')).toHaveCount(1);
    await expect(section.getByRole('alert')).toContainText("Couldn't load proxy settings: The store is locked");
    await expect(section.getByRole('button', { name: 'Save proxy' })).toHaveCount(0);

    // Closed again and answered, "Try again" on the heading brings the section back.
    await fold.click();
    await standin.control('reset', {});
    await compact.getByRole('button', { name: 'Try again' }).click();
    await expect(section.locator('[data-read-state]')).toHaveCount(0);
    await fold.click();
    await expect(section.getByRole('button', { name: 'Save proxy' })).toBeEnabled();
  });

  test('every section, checked and pictured in both themes', async ({ openApp, standin, page, checkA11y, screenshots }) => {
    await standin.setState({
      settingsExtras: { byokAlerts: { count: 2, total_since_ack: 3, latest: { message: 'OpenAI answered 429: quota exceeded.' } } },
      settings: { ai: { use_own_ai_provider: true, provider: 'openai', llm_model: 'gpt-4o', api_keys_set: { openai: true } } },
      inbox: { enabled: true, email: 'jordan@fastmail.com', host: 'imap.fastmail.com', password: 'x' },
    });
    await openSettings(openApp, { bridge: { answers: { 'plugin:autostart|is_enabled': true } } });
    await expect(page.getByText('Your own AI key needed a hand')).toBeVisible();
    await expect(page.getByText('Happened 3 times since you last checked.', { exact: false })).toBeVisible();
    await expect(page.getByLabel('Provider', { exact: true })).toHaveValue('openai');
    await expect(page.getByLabel('Model', { exact: true })).toHaveValue('gpt-4o');
    await expect(page.getByText('API key saved.')).toBeVisible();
    await page.getByText('Yahoo, iCloud or Fastmail instead (app password)').click();
    await openBlocked(page);
    await page.getByRole('button', { name: 'Use your own CapSolver key instead' }).click();
    await expect(page.getByLabel('CapSolver API key')).toBeVisible();
    await page.getByRole('button', { name: /^Status/ }).click();
    await expect(page.getByText(`Accepted v${AGREEMENT_VERSION}`)).toBeVisible();
    await expect(page.getByRole('region', { name: 'Reading status' })).toContainText('Last check: not yet.');
    await checkA11y();
    // The pictures show the page, not the notices the checks raised; those go on their own.
    await expect(page.getByRole('region', { name: 'Notifications' }).getByRole('button', { name: 'Dismiss' })).toHaveCount(0);

    const shots: [string, string][] = [
      ['settings-applying', 'applying'],
      ['settings-replies', 'replies'],
      ['settings-pace', 'pace'],
      ['settings-blocked', 'blocked'],
      ['settings-ai', 'ai'],
      ['settings-privacy-app', 'privacy'],
      ['settings-status', 'status'],
    ];
    for (const [name, id] of shots) {
      await page.locator(`#${id}`).evaluate((el) => el.scrollIntoView({ block: 'start' }));
      await screenshots(name);
    }

    await page.getByRole('button', { name: 'View EULA' }).click();
    await expect(page.getByRole('dialog')).toBeVisible();
  });

  test('"Run setup walkthrough" forgets where the walkthrough was and opens it at its start', async ({ openApp }) => {
    const page = await openSettings(openApp, {
      storage: {
        ...ACCEPTED_AGREEMENT,
        'corvane.setup.completed.v1': '2026-05-01T10:00:00.000Z',
        'corvane.setup.dismissed.v1': 'true',
        'corvane.setup.step': '3',
      },
    });
    await page.getByRole('button', { name: 'Run setup walkthrough' }).click();
    await expect(page).toHaveURL(/\/setup$/);
    await expect(page.getByText('First-run setup · Step 1 of 4')).toBeVisible();
    expect(await storageValue(page, 'corvane.setup.completed.v1')).toBeNull();
    expect(await storageValue(page, 'corvane.setup.dismissed.v1')).toBeNull();
  });

  test('?tab=scheduling lands on the scheduling page', async ({ openApp }) => {
    const page = await openApp({ path: '/settings?tab=scheduling', waitForShell: true });
    await expect(page).toHaveURL(/\/scheduling$/);
  });
});
