import type { Page } from '@playwright/test';
import { channelOf, expect, expectToast, releaseCommand, sendToChannel, shellCalls, test } from './fixtures.ts';

const CHECK = 'plugin:updater|check';
const DOWNLOAD = 'plugin:updater|download';
const INSTALL = 'plugin:updater|install';

/** The update service's answer for a newer version. */
const NEWER = { rid: 7, currentVersion: '0.1.101', version: '0.2.0', date: null, body: 'Faster starts.', rawJson: { version: '0.2.0' } };
const bridge = { answers: { [CHECK]: NEWER }, held: [DOWNLOAD, INSTALL] };

const banner = (page: Page) => page.getByRole('region', { name: 'Update' });
const callsOf = async (page: Page, cmd: string) => (await shellCalls(page)).filter((c) => c.cmd === cmd);

test('an update downloads in the background, turns "ready", and a double press installs it once', async ({
  openApp,
  checkA11y,
  screenshots,
}) => {
  const page = await openApp({ bridge, waitForShell: true });
  await expectToast(page, 'Corvane 0.2.0 is downloading in the background.');
  await expect(banner(page)).toContainText('Downloading update');
  await expect(banner(page)).toContainText(
    'Corvane v0.2.0 is downloading in the background — you can keep working. starting…',
  );
  await expect(banner(page).getByRole('button', { name: 'Hide until next launch' })).toHaveCount(0);

  const channel = await channelOf(page, DOWNLOAD);
  await sendToChannel(page, channel, { event: 'Started', data: { contentLength: 734003200 } });
  await sendToChannel(page, channel, { event: 'Progress', data: { chunkLength: 367001600 } });
  await expect(banner(page)).toContainText('50% (350 MB of 700 MB)');
  await expect(banner(page).getByRole('progressbar', { name: 'Update download' })).toHaveAttribute('aria-valuenow', '50');
  await checkA11y();
  await screenshots('update-downloading');

  await sendToChannel(page, channel, { event: 'Progress', data: { chunkLength: 367001600 } });
  await sendToChannel(page, channel, { event: 'Finished' });
  await releaseCommand(page, DOWNLOAD);
  await expect(banner(page)).toContainText('Update ready');
  await expect(banner(page)).toContainText(
    'Corvane v0.2.0 is downloaded and ready. Corvane will close, install it, and reopen.',
  );
  await expectToast(page, 'Corvane 0.2.0 is ready — reopen Corvane to install it.');
  await checkA11y();
  await screenshots('update-ready');

  await banner(page).getByRole('button', { name: 'Install & reopen Corvane' }).dblclick();
  await expect(banner(page).getByRole('button', { name: 'Reopening…' })).toBeDisabled();
  // A request from elsewhere while installing is ignored too.
  await page.evaluate(() => window.dispatchEvent(new Event('corvane:restart-for-update')));
  await expectToast(page, 'Installing the update — Corvane will close and reopen.');
  await releaseCommand(page, INSTALL);
  await expect.poll(async () => (await callsOf(page, 'restart_app')).length).toBe(1);
  expect(await callsOf(page, INSTALL)).toEqual([{ cmd: INSTALL, args: { rid: 7 } }]);
});

test('a failed download shows "Update failed", retries on "Try again", and hides until the next launch', async ({
  openApp,
  checkA11y,
  screenshots,
}) => {
  const page = await openApp({ bridge, waitForShell: true });
  await releaseCommand(page, DOWNLOAD, { error: 'the update was signed with a different key' });
  await expect(banner(page)).toContainText('Update failed');
  await expect(banner(page)).toContainText("Corvane v0.2.0 couldn't be downloaded. the update was signed with a different key");
  await expectToast(page, 'Update download failed: the update was signed with a different key');
  await checkA11y();
  await screenshots('update-failed');

  await banner(page).getByRole('button', { name: 'Try again' }).click();
  await expectToast(page, 'Retrying the download for Corvane v0.2.0…');
  await expect(banner(page)).toContainText('Downloading update');
  await releaseCommand(page, DOWNLOAD, { error: 'could not fetch the file: the server answered 503' });
  await expectToast(page, 'Download failed: could not fetch the file: the server answered 503');

  await banner(page).getByRole('button', { name: 'Hide until next launch' }).click();
  await expect(banner(page)).toHaveCount(0);
  expect((await callsOf(page, DOWNLOAD)).length).toBe(2);
});

test('the check runs at start and records when it ran, also outside the app', async ({ openApp }) => {
  const page = await openApp({ bridge: false, waitForShell: true });
  await expect.poll(() => page.evaluate(() => localStorage.getItem('updater.lastChecked'))).toMatch(/^\d{4}-\d\d-\d\dT/);
  await expect(banner(page)).toHaveCount(0);
});
