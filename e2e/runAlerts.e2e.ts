import { expect, nextFrames, shellCalls, test } from './fixtures.ts';

const PROXY = {
  id: 'alert-proxy-1',
  reason: 'proxy_auth_failed',
  platforms: ['dice', 'indeed'],
  message: 'The proxy answered 407 to every request. Runs on these boards are paused.',
};
const BLOCKED = {
  id: 'alert-block-1',
  reason: 'site_blocked',
  platforms: ['linkedin'],
  message: 'LinkedIn showed a verification wall three times in a row.',
};
const notifications = { 'plugin:notification|is_permission_granted': true, 'plugin:notification|notify': null };

test('run alerts become one notification each and banners the user can dismiss for the session', async ({
  openApp,
  standin,
  checkA11y,
  screenshots,
}) => {
  await standin.setState({ runAlerts: [PROXY, BLOCKED] });
  const page = await openApp({ bridge: { answers: notifications }, waitForShell: true });

  const proxy = page.getByRole('status').filter({ hasText: 'Your proxy refused its login' });
  await expect(proxy).toContainText(`Your proxy refused its login (Dice, Indeed). ${PROXY.message}`);
  await expect(proxy.getByRole('link', { name: 'Proxy settings' })).toHaveAttribute('href', '/settings');
  const blocked = page.getByRole('status').filter({ hasText: 'LinkedIn is blocking the bot' });
  await expect(blocked).toContainText(`LinkedIn is blocking the bot. ${BLOCKED.message}`);
  await expect(blocked.getByRole('link', { name: 'See the log' })).toHaveAttribute('href', '/logs');

  const notified = async () =>
    (await shellCalls(page)).filter((c) => c.cmd === 'plugin:notification|notify').map((c) => c.args);
  await expect.poll(notified).toEqual([
    { options: { title: 'Corvane: Your proxy refused its login', body: PROXY.message } },
    { options: { title: 'Corvane: LinkedIn is blocking the bot', body: BLOCKED.message } },
  ]);
  await checkA11y();
  await screenshots('run-alerts');

  await page.getByRole('button', { name: 'Dismiss: Your proxy refused its login' }).click();
  await expect(proxy).toHaveCount(0);

  // After a reload: the dismissal holds for the session and nothing is notified twice.
  await page.reload();
  await expect(blocked).toBeVisible();
  await expect.poll(() => page.evaluate(() => localStorage.getItem('corvane.run-alerts.notified'))).toBe(
    JSON.stringify([PROXY.id, BLOCKED.id]),
  );
  await nextFrames(page);
  await expect(proxy).toHaveCount(0);
  expect(await notified()).toEqual([]);
});

test('a refused notification permission still leaves the banner', async ({ openApp, standin }) => {
  await standin.setState({ runAlerts: [BLOCKED] });
  const page = await openApp({
    bridge: {
      answers: { 'plugin:notification|is_permission_granted': false, 'plugin:notification|request_permission': 'denied' },
    },
    waitForShell: true,
  });
  await expect(page.getByText('LinkedIn is blocking the bot', { exact: true })).toBeVisible();
  await expect
    .poll(async () => (await shellCalls(page)).map((c) => c.cmd).filter((c) => c.startsWith('plugin:notification')))
    .toEqual(['plugin:notification|is_permission_granted', 'plugin:notification|request_permission']);
});
