import { check, checkEqual, emitShellEvent, eventually, listening, neverSeeText, seeText, shellCalls, sleep, test, waitForShell } from './harness.ts';

const DIAGNOSTICS = {
  log_status: 'present',
  log_tail: '[sidecar] starting\nTraceback (most recent call last):\nModuleNotFoundError: No module named "uvicorn"',
  log_path: '/home/user/.local/share/Corvane/logs/sidecar.log',
  log_dir: '/home/user/.local/share/Corvane/logs',
  data_dir: null,
  app_version: '0.1.101',
  os: 'linux x86_64',
};

test('start-up screen, then the fatal screen with diagnostics and its buttons', async (t) => {
  await t.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: t.appUrl });
  const page = await t.openApp({
    bridge: { answers: { get_backend_failure_diagnostics: DIAGNOSTICS } },
    waitForShell: true,
  });
  await listening(page, 'backend-failed');

  await emitShellEvent(page, 'backend-starting', 'Still starting after 20 s — the first launch can take a minute.');
  await seeText(page, 'Getting things ready…');
  await seeText(page, 'Still starting after 20 s — the first launch can take a minute.');
  check((await page.locator('.startup-screen button').count()) === 0, 'the start-up screen has no buttons');

  await emitShellEvent(page, 'backend-failed', 'backend exited with code 1 before it listened');
  await seeText(page, 'Backend failed to start');
  await seeText(page, 'Backend failed to start: backend exited with code 1 before it listened');
  await seeText(page, 'Last lines from the background service:');
  await page.getByText('ModuleNotFoundError', { exact: false }).first().waitFor();
  check((await page.getByText('Getting things ready…').count()) === 0, 'the start-up screen is gone');

  await page.getByRole('button', { name: 'Copy diagnostics' }).click();
  await seeText(page, 'Diagnostics copied — paste them into a message.');
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  checkEqual(
    copied,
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
    'copied diagnostics',
  );

  await page.getByRole('button', { name: 'Open logs folder' }).click();
  await page.getByRole('button', { name: 'Try again' }).click();
  await seeText(page, 'Starting the background service again…');
  await eventually(async () => {
    const calls = await shellCalls(page);
    return (
      calls.some((c) => c.cmd === 'retry_backend_spawn') &&
      calls.some((c) => c.cmd === 'open_folder' && JSON.stringify(c.args) === JSON.stringify({ path: DIAGNOSTICS.log_dir }))
    );
  }, 'retry_backend_spawn and open_folder');
  // A retry does not close the screen.
  await seeText(page, 'Backend failed to start');

  await page.locator('.fatal-actions').getByRole('button', { name: 'Dismiss' }).click();
  await waitForShell(page);
});

test('recovery clears the screens; after app-quitting a dying backend shows nothing', async (t) => {
  const page = await t.openApp({ waitForShell: true });
  await listening(page, 'backend-died');

  await emitShellEvent(page, 'backend-died', 'Backend process exited with code 3');
  await seeText(page, 'Backend stopped responding');
  await seeText(page, 'Backend stopped: Backend process exited with code 3');
  // Without diagnostics: no log sentence and no logs folder.
  await sleep(300);
  check((await page.getByRole('button', { name: 'Open logs folder' }).count()) === 0, 'no "Open logs folder"');

  await emitShellEvent(page, 'backend-recovered', 8123);
  await seeText(page, 'Background service is ready.');
  await waitForShell(page);

  await emitShellEvent(page, 'app-quitting', null);
  await emitShellEvent(page, 'backend-died', 'killed during shutdown');
  await neverSeeText(page, 'Backend stopped responding', 800);
  await neverSeeText(page, 'Backend stopped: killed during shutdown', 200);
});

test('"Relaunch Corvane" without a shell reloads the page', async (t) => {
  const page = await t.openApp({ bridge: { failures: { restart_app: 'unavailable' } }, waitForShell: true });
  await listening(page, 'backend-died');
  await emitShellEvent(page, 'backend-died', 'gone');
  await page.evaluate(() => ((window as any).__beforeReload = true));
  await page.getByRole('button', { name: 'Relaunch Corvane' }).click();
  await eventually(() => page.evaluate(() => (window as any).__beforeReload !== true), 'a reload');
  await waitForShell(page);
});
