import type { Page } from '@playwright/test';
import {
  answerCommand,
  emitShellEvent,
  expect,
  expectToast,
  listening,
  nextFrames,
  releaseCommand,
  shellCalls,
  test,
  type Standin,
} from './fixtures.ts';

const DIAGNOSTICS = {
  log_status: 'present',
  log_tail: '[sidecar] starting\nTraceback (most recent call last):\nModuleNotFoundError: No module named "uvicorn"',
  log_path: '/home/user/.local/share/Corvane/logs/sidecar.log',
  log_dir: '/home/user/.local/share/Corvane/logs',
  data_dir: null,
  app_version: '0.1.101',
  os: 'linux x86_64',
};

const commands = async (page: Parameters<typeof shellCalls>[0]) => (await shellCalls(page)).map((c) => c.cmd);

test('start-up screen, then the fatal screen with diagnostics and its buttons', async ({ context, baseURL, openApp }) => {
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: baseURL });
  const page = await openApp({ bridge: { answers: { get_backend_failure_diagnostics: DIAGNOSTICS } }, waitForShell: true });
  await listening(page, 'backend-failed');

  await emitShellEvent(page, 'backend-starting', 'Still starting after 20 s — the first launch can take a minute.');
  await expect(page.getByText('Getting things ready…', { exact: true })).toBeVisible();
  await expect(page.getByText('Still starting after 20 s — the first launch can take a minute.', { exact: true })).toBeVisible();
  await expect(page.locator('.startup-screen button'), 'the start-up screen has no buttons').toHaveCount(0);

  await emitShellEvent(page, 'backend-failed', 'backend exited with code 1 before it listened');
  await expect(page.getByRole('heading', { name: 'Backend failed to start' })).toBeVisible();
  await expect(page.getByText('Backend failed to start: backend exited with code 1 before it listened', { exact: true })).toBeVisible();
  await expect(page.getByText('Last lines from the background service:', { exact: true })).toBeVisible();
  await expect(page.locator('.fatal-log-tail')).toHaveText(DIAGNOSTICS.log_tail);
  await expect(page.getByText('Getting things ready…'), 'the start-up screen is gone').toHaveCount(0);

  await page.getByRole('button', { name: 'Copy diagnostics' }).click();
  await expect(page.getByText('Diagnostics copied — paste them into a message.', { exact: true })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(
    [
      'Corvane — backend failed to start',
      'Error:   backend exited with code 1 before it listened',
      'Version: 0.1.101',
      'OS:      linux x86_64',
      'Data:    unknown',
      'Log:     /home/user/.local/share/Corvane/logs/sidecar.log (present)',
      '',
      DIAGNOSTICS.log_tail,
    ].join('\n'),
  );

  await page.getByRole('button', { name: 'Open logs folder' }).click();
  await expect.poll(() => shellCalls(page)).toContainEqual({ cmd: 'open_folder', args: { path: DIAGNOSTICS.log_dir } });
  await page.getByRole('button', { name: 'Try again' }).click();
  await expect(page.getByText('Starting the background service again…', { exact: true })).toBeVisible();
  expect(await commands(page)).toContain('retry_backend_spawn');
  // A retry does not close the screen.
  await expect(page.getByRole('heading', { name: 'Backend failed to start' })).toBeVisible();

  await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
});

test('recovery clears the screens; after app-quitting a dying backend shows nothing', async ({ openApp }) => {
  const page = await openApp({ waitForShell: true });
  await listening(page, 'backend-died');

  await emitShellEvent(page, 'backend-died', 'Backend process exited with code 3');
  await expect(page.getByRole('heading', { name: 'Backend stopped responding' })).toBeVisible();
  await expect(page.getByText('Backend stopped: Backend process exited with code 3', { exact: true })).toBeVisible();
  // Without diagnostics (the shell refused them): no log sentence and no logs folder.
  await expect.poll(() => commands(page)).toContain('get_backend_failure_diagnostics');
  await nextFrames(page);
  await expect(page.getByRole('button', { name: 'Open logs folder' })).toHaveCount(0);
  await expect(page.locator('.fatal-log')).toHaveCount(0);

  await emitShellEvent(page, 'backend-recovered', 8123);
  await expect(page.getByText('Background service is ready.', { exact: true })).toBeVisible();
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();

  await emitShellEvent(page, 'app-quitting', null);
  await emitShellEvent(page, 'backend-died', 'killed during shutdown');
  await nextFrames(page);
  await expect(page.getByRole('heading', { name: 'Backend stopped responding' })).toHaveCount(0);
  await expect(page.getByText('Backend stopped: killed during shutdown')).toHaveCount(0);
});

test.describe('after the backend starts again with a new key, on a port of its own choosing', () => {
  const STRIP = 'Backend disconnected — reconnecting…';
  const run = (status: string, applied = 0) => ({
    type: 'status_update',
    jobs: { linkedin: { status, jobs_found: applied, jobs_applied: applied, jobs_failed: 0, jobs_skipped: 0 } },
  });
  const missingInfo = (page: Page) => page.getByRole('heading', { name: /failed on something only you can give/ });

  /** Starts the stand-in again (a port of its own choosing, a new key); the shell then answers both. */
  async function backendStartsAgain(page: Page, standin: Standin): Promise<void> {
    const before = { key: standin.key };
    await standin.restart();
    expect(standin.key, 'a new key').not.toBe(before.key);
    await answerCommand(page, 'get_backend_port', standin.port);
    await answerCommand(page, 'get_api_key', standin.key);
  }

  /** The dashboard's reads are answered and the jobs-status socket brings a run's end. */
  async function windowWorks(page: Page, standin: Standin, applied: number): Promise<void> {
    await expect(page.getByTestId('applied-today')).toBeVisible();
    await expect(missingInfo(page)).toBeVisible();
    await expect(page.getByText(/^Couldn't load/)).toHaveCount(0);
    await standin.pushWhenOpen(run('running'));
    await standin.push(run('completed', applied));
    await expectToast(page, `LinkedIn finished — ${applied} applied, 0 failed.`);
    await expect(page.getByText(STRIP)).toHaveCount(0);
  }

  test('"Try again", then "Dismiss": the window reads and its socket runs without a reload', async ({ openApp, standin }) => {
    const page = await openApp({ bridge: { held: ['retry_backend_spawn'] }, waitForShell: true });
    await listening(page, 'backend-died');
    await windowWorks(page, standin, 1);

    await standin.kill();
    await emitShellEvent(page, 'backend-died', 'Backend exited with code 137');
    await expect(page.getByRole('heading', { name: 'Backend stopped responding' })).toBeVisible();
    await page.getByRole('button', { name: 'Try again' }).click();
    await backendStartsAgain(page, standin);
    await releaseCommand(page, 'retry_backend_spawn');
    await emitShellEvent(page, 'backend-ready', standin.port);
    await expectToast(page, 'Starting the background service again…');
    // The screen waits for the user.
    await expect(page.getByRole('heading', { name: 'Backend stopped responding' })).toBeVisible();

    await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
    await windowWorks(page, standin, 2);
  });

  test('reads that failed while the backend was away are read again once it is back', async ({ openApp, standin }) => {
    const page = await openApp({ waitForShell: true });
    await listening(page, 'backend-died');
    await windowWorks(page, standin, 1);

    await standin.kill();
    await emitShellEvent(page, 'backend-died', 'Backend exited with code 137');
    await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
    // The dashboard reads again with the backend away: the missing-info report fails, and the
    // panel keeps what it last read instead of going blank.
    await expect(page.getByTestId('applied-today')).toBeVisible();
    await expect(page.getByText(STRIP)).toBeVisible();
    await expect(missingInfo(page)).toBeVisible();

    await backendStartsAgain(page, standin);
    await emitShellEvent(page, 'backend-ready', standin.port);
    await windowWorks(page, standin, 2);
    // The backend that started again was asked for the report.
    await expect.poll(async () => (await standin.requests()).map((r) => r.path)).toContain('/api/jobs/missing-info');
  });

  for (const retried of [true, false]) {
    test(`an unsaved edit and its mark stay under the fatal screen through ${retried ? '"Try again" and ' : ''}"Dismiss"`, async ({
      openApp,
      standin,
    }) => {
      const page = await openApp({ path: '/settings', waitForShell: true });
      await listening(page, 'backend-died');
      const browsers = page.getByLabel('Concurrent browsers');
      const unsaved = page.getByText('Unsaved changes', { exact: true });
      await expect(browsers).toHaveValue('3');
      await browsers.fill('7');
      await expect(unsaved).toBeVisible();

      await standin.kill();
      await emitShellEvent(page, 'backend-died', 'Backend exited with code 137');
      await expect(page.getByRole('heading', { name: 'Backend stopped responding' })).toBeVisible();
      // The page under the screen is out of sight, out of the accessibility tree and out of Tab's reach.
      await expect(browsers).toBeHidden();
      await expect(page.getByRole('navigation', { name: 'Main' })).toHaveCount(0);
      const reached: boolean[] = [];
      for (let i = 0; i < 8; i++) {
        await page.keyboard.press('Tab');
        reached.push(await page.evaluate(() => document.activeElement?.closest('.app-shell') != null));
      }
      expect(reached).not.toContain(true);

      if (retried) {
        await page.getByRole('button', { name: 'Try again' }).click();
        await backendStartsAgain(page, standin);
        await emitShellEvent(page, 'backend-ready', standin.port);
        await expectToast(page, 'Starting the background service again…');
      }
      // Once the screen goes the shell reads what it shows again; the stored value read does not replace the edit.
      const reread = page.waitForRequest((r) => r.method() === 'GET' && new URL(r.url()).pathname === '/api/settings');
      await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
      expect(Boolean(await (await reread).response()), 'the settings answered').toBe(retried);
      await nextFrames(page);
      await expect(browsers).toHaveValue('7');
      await expect(unsaved).toBeVisible();
      if (!retried) return;

      await page.getByRole('button', { name: 'Save settings' }).click();
      await expectToast(page, 'Settings saved');
      await expect(unsaved).toHaveCount(0);
      const saved = (await standin.requests()).filter((r) => r.method === 'POST' && r.path === '/api/settings');
      expect(saved.map((r) => r.body)).toEqual([expect.objectContaining({ performance: expect.objectContaining({ max_concurrent_browsers: 7 }) })]);
    });
  }
});

test('a shell slow to give the port: no request goes anywhere meanwhile, and the page comes up once it gives the port', async ({
  page: tab,
  openApp,
  sharedStandin,
}) => {
  await tab.clock.install();
  const calls: string[] = [];
  tab.on('request', (r) => {
    if (/^(https?|wss?):\/\/[^/]+\/(api|ws)\//.test(r.url())) calls.push(r.url());
  });
  const page = await openApp({ bridge: { answers: { get_backend_port: 0 } } });
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  // Sixteen seconds of the page's time, a quarter of a second at a time: well past the
  // 40 asks of 250 ms after which a page would give up on the shell and guess.
  for (let t = 0; t < 16_000; t += 250) await page.clock.runFor(250);
  expect(calls, 'no call before the shell gave the port').toEqual([]);
  const asks = (await shellCalls(page)).filter((c) => c.cmd === 'get_backend_port').length;
  expect(asks, 'the page still asks the shell for the port').toBeGreaterThan(45);

  // The backend is ready: the shell answers its port and says so.
  await answerCommand(page, 'get_backend_port', sharedStandin.port);
  await emitShellEvent(page, 'backend-ready', sharedStandin.port);
  await expect(page.getByTestId('applied-today')).toBeVisible();
  await expect(page.getByText(/^Couldn't load/)).toHaveCount(0);
  expect(calls.length).toBeGreaterThan(0);
  expect(calls.filter((url) => !url.replace(/^ws/, 'http').startsWith(`${sharedStandin.url}/`))).toEqual([]);
});

test('"Relaunch Corvane" without a shell reloads the page', async ({ openApp }) => {
  const page = await openApp({ bridge: { failures: { restart_app: 'unavailable' } }, waitForShell: true });
  await listening(page, 'backend-died');
  await emitShellEvent(page, 'backend-died', 'gone');
  await page.evaluate(() => ((window as { beforeReload?: boolean }).beforeReload = true));
  const reloaded = page.waitForEvent('load');
  await page.getByRole('button', { name: 'Relaunch Corvane' }).click();
  await reloaded;
  expect(await page.evaluate(() => (window as { beforeReload?: boolean }).beforeReload)).toBeUndefined();
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
});

test.describe('the start-up and fatal screens are accessible in both themes', () => {
  const screens = [
    {
      name: 'startup',
      event: 'backend-starting',
      payload: 'Still starting after 20 s — the first launch can take a minute.',
      shows: 'Getting things ready…',
    },
    { name: 'fatal-failed', event: 'backend-failed', payload: 'backend exited with code 1 before it listened', shows: 'Last lines from the background service:' },
    { name: 'fatal-died', event: 'backend-died', payload: 'Backend process exited with code 3', shows: 'Last lines from the background service:' },
  ];
  for (const s of screens) {
    test(s.name, async ({ openApp, checkA11y, screenshots }) => {
      const page = await openApp({ bridge: { answers: { get_backend_failure_diagnostics: DIAGNOSTICS } }, waitForShell: true });
      await listening(page, s.event);
      await emitShellEvent(page, s.event, s.payload);
      await expect(page.getByText(s.shows, { exact: true })).toBeVisible();
      await checkA11y();
      await screenshots(s.name);
    });
  }
});
