import { createServer } from 'node:net';
import type { Page, WebSocket } from '@playwright/test';
import { emitShellEvent, expect, listening, nextFrames, shownToasts, test } from './fixtures.ts';

const STRIP = 'Backend disconnected — reconnecting…';
const RECONNECT_MS = 3000;
const TOAST_MS = 4000;

const board = (status: string, counts: Record<string, unknown> = {}) => ({
  status,
  jobs_found: 0,
  jobs_applied: 0,
  jobs_failed: 0,
  jobs_skipped: 0,
  start_time: '2026-05-10T08:00:00Z',
  error_message: null,
  daily_limit_reached: false,
  ...counts,
});
const statusUpdate = (jobs: Record<string, unknown>) => ({ type: 'status_update', jobs });

/** A loopback port nobody listens on. */
function deadPort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => resolve(typeof address === 'object' && address ? address.port : 0));
    });
  });
}

/** Every WebSocket the page opens, in order. */
function socketsOf(page: Page): WebSocket[] {
  const sockets: WebSocket[] = [];
  page.on('websocket', (ws) => sockets.push(ws));
  return sockets;
}

async function closed(ws: WebSocket): Promise<void> {
  if (!ws.isClosed()) await ws.waitForEvent('close');
}


test('a status message that ends a run shows its toast', async ({ openApp, standin }) => {
  await standin.setState({ missingInfo: { total: 1 } });
  const page = await openApp({ waitForShell: true });

  await standin.pushWhenOpen(statusUpdate({ linkedin: board('running'), dice: board('running') }));
  await standin.push(
    statusUpdate({
      linkedin: board('completed', { jobs_found: 7, jobs_applied: 4, jobs_failed: 1 }),
      dice: board('failed', { error_message: 'The browser crashed' }),
    }),
  );
  await expect(
    page.getByText(
      "LinkedIn finished — 4 applied, 1 failed, 2 still queued. 1 failed for missing info — see what's missing on the Dashboard.",
      { exact: true },
    ),
  ).toBeVisible();
  await expect(page.getByText('Dice stopped with an error: The browser crashed.', { exact: true })).toBeVisible();
});

test('announces a finished run once, however often its end is repeated', async ({ page, openApp, standin }) => {
  await page.clock.install();
  await openApp({ waitForShell: true });
  const linkedIn = 'LinkedIn finished — 4 applied, 0 failed.';
  const dice = 'Dice finished — 2 applied, 0 failed.';
  const ended = board('completed', { jobs_found: 4, jobs_applied: 4 });

  await standin.pushWhenOpen(statusUpdate({ linkedin: board('running') }));
  await standin.push(statusUpdate({ linkedin: ended }));
  await expect(page.getByText(linkedIn, { exact: true })).toBeVisible();
  // Once its toast has closed, the same text could show again.
  await page.clock.fastForward(TOAST_MS);
  await expect(page.getByText(linkedIn, { exact: true })).toHaveCount(0);

  // The same end again, then another board's run ends: messages are read in order.
  await standin.push(statusUpdate({ linkedin: ended, dice: board('running') }));
  await standin.push(statusUpdate({ linkedin: ended, dice: board('completed', { jobs_found: 2, jobs_applied: 2 }) }));
  await expect(page.getByText(dice, { exact: true })).toBeVisible();
  expect(await shownToasts(page)).toEqual([linkedIn, dice]);
});

test('the disconnected strip does not show while the socket never opened', async ({ page, openApp }) => {
  await page.clock.install();
  const sockets = socketsOf(page);
  await openApp({ bridge: { answers: { get_backend_port: await deadPort() } }, waitForShell: true });
  // The clock runs on, so a slow machine may see further tries by the time it looks.
  await expect.poll(() => sockets.length).toBeGreaterThanOrEqual(1);
  await closed(sockets[0]);
  // The page tries again once it has handled the failure.
  await page.clock.fastForward(RECONNECT_MS);
  await expect.poll(() => sockets.length).toBeGreaterThanOrEqual(2);
  await nextFrames(page);
  await expect(page.getByText(STRIP)).toHaveCount(0);
});

test('the disconnected strip shows once an open socket closes, goes on reconnecting, and never after quitting', async ({
  page,
  openApp,
  standin,
}) => {
  await page.clock.install();
  const sockets = socketsOf(page);
  await openApp({ waitForShell: true });
  // A run's end shows: the socket is open and the page reads it.
  await standin.pushWhenOpen(statusUpdate({ linkedin: board('running') }));
  await standin.push(statusUpdate({ linkedin: board('completed', { jobs_found: 1, jobs_applied: 1 }) }));
  await expect(page.getByText('LinkedIn finished — 1 applied, 0 failed.', { exact: true })).toBeVisible();
  await expect(page.getByText(STRIP)).toHaveCount(0);

  await standin.closeSockets();
  await expect(page.getByText(STRIP, { exact: true })).toBeVisible();
  await page.clock.fastForward(RECONNECT_MS);
  await expect(page.getByText(STRIP)).toHaveCount(0);

  // Once the application quits, no socket opens again and the strip never shows.
  await listening(page, 'app-quitting');
  await emitShellEvent(page, 'app-quitting', null);
  await closed(sockets.at(-1)!);
  const opened = sockets.length;
  await standin.closeSockets();
  await page.clock.fastForward(RECONNECT_MS * 3);
  await nextFrames(page);
  expect(sockets.length, 'sockets opened after quitting').toBe(opened);
  await expect(page.getByText(STRIP)).toHaveCount(0);
});

test('browser-closure banners: one per board, dismissed through the backend', async ({ openApp, standin }) => {
  await standin.setState({
    boards: { linkedin: { browser_disconnected: true }, ziprecruiter: { browser_disconnected: true } },
  });
  // The first dismissal of LinkedIn fails.
  await standin.script({
    path: '/api/jobs/linkedin/browser-disconnected',
    method: 'DELETE',
    status: 409,
    detail: 'The run is still closing',
  });
  const page = await openApp({ waitForShell: true });
  const linkedIn = page.getByText("Browser closed for LinkedIn mid-run. Restart the run when you're ready.", { exact: true });
  const zipRecruiter = page.getByText("Browser closed for ZipRecruiter mid-run. Restart the run when you're ready.", { exact: true });
  await expect(linkedIn).toBeVisible();
  await expect(zipRecruiter).toBeVisible();

  const dismissLinkedIn = page.getByRole('button', { name: 'Dismiss browser closure notification for LinkedIn' });
  await dismissLinkedIn.click();
  await expect(page.getByText('Could not dismiss banner: The run is still closing', { exact: true })).toBeVisible();
  await expect(linkedIn).toBeVisible();

  await dismissLinkedIn.click();
  await expect(linkedIn).toHaveCount(0);
  await expect(zipRecruiter).toBeVisible();
  const dismissals = (await standin.requests()).filter((r) => r.method === 'DELETE').map((r) => r.path);
  expect(dismissals).toEqual(['/api/jobs/linkedin/browser-disconnected', '/api/jobs/linkedin/browser-disconnected']);
});
