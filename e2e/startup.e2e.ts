import { emitShellEvent, expect, listening, nextFrames, shellCalls, test } from './fixtures.ts';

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
